#pragma once

#include "control/irc/IrcIsupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One letter of a MODE line with its argument (empty when the letter takes none).
struct IrcModeChange {
    bool adding = true;
    QChar letter;
    QString argument;
    bool operator==(const IrcModeChange&) const = default;
};

namespace IrcModes {

// Walks "+nt-k+l key 5" style mode words, taking arguments by the letter kinds the server
// advertised. `words` is the mode string followed by its arguments. A missing argument ends the
// walk (the line is malformed from there on).
QList<IrcModeChange> ParseChanges(const QStringList& words, const IrcIsupport& isupport);

// The member mode bits for the status symbols a member holds ("@+", "~", "%"): exactly one of
// host/participant and one of voice/no voice, owner with host, plus sysop, away and ignored.
std::int32_t MemberBits(QStringView statusSymbols, bool sysop = false, bool away = false,
                        bool ignored = false);

// The room bit of a room mode letter, or 0 (hidden 'h' only on IRCX when 'h' is no status).
std::int32_t RoomBit(QChar letter, bool ircx, const IrcIsupport& isupport);

// Room mode letters the server offers for each settable room bit.
// Returns "+abc-de" turning `oldBits` into `newBits`; empty when nothing to change.
QString RoomModeDiff(std::int32_t oldBits, std::int32_t newBits, bool ircx,
                     const IrcIsupport& isupport);

// The member mode letters to set and clear so that a member holding the status symbols
// `symbols` gets what `requested` (member mode bits) asks for: owner, host, voice are added when
// missing, participant clears every operator status held, no voice clears voice. Letters the
// server does not offer for owner and participant are left out. Arguments are left empty.
QList<IrcModeChange> MemberModeChanges(QStringView symbols, std::int32_t requested,
                                       const IrcIsupport& isupport);

// The mode words of those changes for one nickname, at most `perLine` letters a line:
// {"+o-v", nick, nick} per line.
QList<QStringList> MemberModeLines(const QList<IrcModeChange>& changes, const QString& nickname,
                                   int perLine);

// The status symbols of a NAMES entry, split from the nickname: "@+bob!u@h" gives symbols "@+",
// nick "bob", identity "u@h". `extraSymbols` holds symbols accepted besides PREFIX ('.' on IRCX).
struct NamesEntry {
    QString symbols;
    QString nickname;
    QString identity;
};
NamesEntry SplitNamesEntry(QStringView entry, const IrcIsupport& isupport, bool ircx);

} // namespace IrcModes
