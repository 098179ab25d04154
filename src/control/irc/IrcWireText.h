#pragma once

#include <QString>
#include <QStringView>

// Checks and clean-ups that keep CR, LF and NUL off the wire.

// A middle parameter: non-empty, no space, CR, LF or NUL, and not starting with ':'.
bool IsValidWireParam(QStringView param);
// Free text for a trailing parameter: CR, LF and NUL removed.
QString StripLineBreaks(QStringView text);
// Text inside a CTCP frame: CR, LF, NUL and \x01 removed.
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
