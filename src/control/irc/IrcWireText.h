#pragma once

#include <QString>
#include <QStringView>

// Checks and clean-ups that keep CR, LF and NUL off the wire.

// A middle parameter: non-empty, no space, CR, LF or NUL, and not starting with ':'.
bool IsValidWireParam(QStringView param);
// Free text for a trailing parameter: each line break (CR LF, CR or LF) becomes one space, NUL
// is removed. Multi-line text should be split with SplitMessageText before; this is the guard.
QString StripLineBreaks(QStringView text);
// Text inside a CTCP frame: as StripLineBreaks, and \x01 (the frame delimiter) removed.
QString StripCtcpText(QStringView text);

// Nickname: a valid wire parameter without ',', '*', '?', '!', '@', and not starting with '$',
// ':' or a room-type character. maxLength <= 0 means no limit.
bool IsValidNickname(QStringView nickname, QStringView chanTypes = u"#&", int maxLength = 0);
// Room name: starts with a room-type character (or "%#"/"%&" when ircx is set), and holds no
// space, ',', BEL, CR, LF or NUL. maxLength <= 0 means no limit.
bool IsValidRoomName(QStringView room, QStringView chanTypes = u"#&", bool ircx = false,
                     int maxLength = 0);
// Room key: non-empty, no space, ',', CR, LF or NUL, not starting with ':'.
bool IsValidRoomKey(QStringView key);

// IRCX character quoting (draft Table 1): "\b" blank, "\c" comma, "\\", "\r", "\n", "\t".
// EscapeIrcxName quotes all of them (room and nick names, LISTX masks; '*' and '?' stay
// wildcards); EscapeIrcxText quotes only backslash and the control characters, for trailing
// values such as ONJOIN/ONPART and DATA payloads. UnescapeIrcx reverses either; an unknown
// escape keeps its character.
QString EscapeIrcxName(QStringView name);
QString EscapeIrcxText(QStringView text);
QString UnescapeIrcx(QStringView text);
