#pragma once

#include "control/irc/IrcCaseMapping.h"

#include <QMap>
#include <QString>
#include <QStringList>

struct IrcMessage;

// What the server advertised in RPL_ISUPPORT (005), with the protocol defaults for anything it
// did not: PREFIX=(ov)@+, CHANMODES=b,k,l,imnpst, CHANTYPES=#&, CASEMAPPING=rfc1459, NICKLEN=9,
// MODES=3, a 512-byte line.
struct IrcIsupport {
    // How a room mode letter takes its argument.
    enum class ModeKind {
        Prefix,    // member status (o, v, ...): always an argument
        List,      // type A (b, e, I): always an argument
        AlwaysArg, // type B (k): always an argument
        SetArg,    // type C (l): an argument only when setting
        NoArg,     // type D, and unknown letters
    };

    QString prefixModes = QStringLiteral("ov"); // PREFIX letters, highest first
    QString prefixChars = QStringLiteral("@+"); // PREFIX symbols, same order
    QString chanModesA = QStringLiteral("b");
    QString chanModesB = QStringLiteral("k");
    QString chanModesC = QStringLiteral("l");
    QString chanModesD = QStringLiteral("imnpst");
    QString chanTypes = QStringLiteral("#&");
    IrcCaseMapping caseMapping = IrcCaseMapping::Rfc1459;
    QString caseMappingName = QStringLiteral("rfc1459");
    QString network;
    QString statusMsg; // STATUSMSG symbols, e.g. "@+"
    QString elist;     // ELIST letters, upper-cased
    QString ircd;      // IRCD=
    int nickLen = 9;
    int userLen = 0; // 0: not advertised
    int hostLen = 0;
    int channelLen = 200;
    int topicLen = 0;
    int kickLen = 0;
    int awayLen = 0;
    int modes = 3;      // mode changes with an argument per MODE line
    int maxTargets = 1; // MAXTARGETS, or TARGMAX for PRIVMSG
    int lineLen = 512;
    int silence = 0; // SILENCE list size, 0 when absent
    bool safeList = false;
    bool utf8Only = false;
    bool ircx = false; // IRCX token (some IRCX servers advertise it)
    bool namesx = false;
    bool uhnames = false;
    QMap<QString, int> targMax;    // TARGMAX per command, upper-cased; -1 for "no limit"
    QMap<QString, QString> tokens; // every token seen, unescaped value ("" when none)

    // Defaults for an IRCX server that sends no 005: PREFIX=(qov).@+, CHANMODES=b,k,l,
    // imnpsthuwfxarzde.
    static IrcIsupport ircxDefaults();

    ModeKind modeKind(QChar letter) const;
    // The member mode letter for a NAMES/WHO prefix symbol, or a null QChar.
    QChar modeForPrefix(QChar symbol) const;
    QChar prefixForMode(QChar letter) const;
    bool isChannelName(QStringView name) const;
    // TARGMAX for a command, else MAXTARGETS, else 1.
    int targetLimit(QStringView command) const;
};

// Applies the tokens of one 005 line to `base` and returns the result (several 005 lines
// accumulate). "-KEY" reverts KEY to its default. Values are unescaped (\x20, \x5C, \x3D).
// The first parameter (our nick) and the last (human text) are not tokens. Malformed values are
// ignored and keep the previous value.
IrcIsupport IsupportParse(const IrcMessage& rplIsupport, const IrcIsupport& base = {});
// Same for a bare token list (what follows the nickname, without the human text).
IrcIsupport IsupportParseTokens(const QStringList& tokens, const IrcIsupport& base = {});
