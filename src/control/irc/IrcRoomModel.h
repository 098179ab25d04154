#pragma once

#include "control/irc/IrcIsupport.h"
#include "control/irc/IrcRoom.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct IrcMessage;

// One change a server line made to the tracked rooms, in the order it happened; the session
// turns each into the control's event.
struct IrcRoomEvent {
    enum class Kind {
        Entered,        // our own JOIN completed the entering
        Left,           // we left (PART or KICK of ourselves); the room is no longer tracked
        MemberJoined,   // `members` holds the newcomer
        MemberLeft,     // `nickname` parted or quit
        MemberKicked,   // `nickname` kicked by `by`, `text` the reason
        OwnRenamed,     // we are now `text` (was `nickname`); no room
        MemberRenamed,  // `nickname` is now `text`
        OwnModes,       // our own member bits (sysop, away) went `oldValue` -> `newValue`; no room
        MemberModes,    // `nickname`'s member bits, changed by `by`
        RoomModes,      // the room bits, changed by `by`
        RoomLimit,      // the member limit, changed by `by`
        RoomProperties, // the room's modes were listed (324)
        NamesListed,    // the member listing ended: `members` in the order to report
    };
    Kind kind = Kind::Entered;
    std::shared_ptr<CIrcRoom> room;
    QString nickname;
    QString by;
    QString text;
    std::int32_t oldValue = 0;
    std::int32_t newValue = 0;
    QList<IrcMember> members;
};

// Who we are on the server and the rooms we are entering or inside, with their members. Pure:
// it applies the lines that change rooms and members (JOIN, PART, KICK, QUIT, NICK, MODE, AWAY,
// CHGHOST and the names and mode replies) and says what changed; sending, timers and events
// are the session's.
class IrcRoomModel {
public:
    using RoomPtr = std::shared_ptr<CIrcRoom>;
    using Events = QList<IrcRoomEvent>;

    // Applies one line; lines about rooms we do not track change nothing.
    Events apply(const IrcMessage& m);
    static bool handles(const IrcMessage& m);

    // The server's dialect. A new 005 refolds the names already known (rekeyRooms()).
    const IrcIsupport& isupport() const { return server; }
    void setIsupport(const IrcIsupport& isupport);
    bool isupportSeen() const { return seen; }
    void markIsupportSeen() { seen = true; }
    void rekeyRooms();
    bool ircx() const { return ircxMode; }
    void setIrcx(bool on) { ircxMode = on; }

    // Our own nickname and member modes.
    const QString& me() const { return myNick; }
    void setMe(const QString& nick) { myNick = nick; }
    bool ownSysop() const { return sysop; }
    bool ownAway() const { return away; }
    std::int32_t ownBits() const;
    // The OwnModes change, if the bits change.
    Events setOwnModes(bool sysop, bool away);
    // Forgets what belonged to one connection (not the rooms, not the ignore list).
    void resetSession();

    // Names.
    QString fold(const QString& name) const;
    bool isMe(const QString& nick) const;
    bool isChannel(const QString& name) const;

    // Rooms.
    RoomPtr trackedRoom(const QString& name) const;
    // The rooms being entered or inside, in the order they were entered.
    QList<RoomPtr> orderedRooms() const;
    // Starts entering `room` under `name`.
    void track(const RoomPtr& room, const QString& name);
    // Stops tracking the room and clears its membership.
    void forget(const RoomPtr& room);
    // Stops tracking every room; returns them in the order they were entered.
    QList<RoomPtr> forgetAll();

    // Members.
    std::int32_t memberBits(const IrcMember& member) const;
    bool isIgnored(const QString& nick) const;
    // Ignores or stops ignoring; the MemberModes change it makes in `room`, if any.
    Events setIgnored(const RoomPtr& room, const QString& nick, bool ignore, const QString& by);

private:
    Events onJoin(const IrcMessage& m);
    Events onPart(const IrcMessage& m);
    Events onKick(const IrcMessage& m);
    Events onQuit(const IrcMessage& m);
    Events onNick(const IrcMessage& m);
    Events onMode(const IrcMessage& m);
    Events onUserMode(const IrcMessage& m);
    Events onAway(const IrcMessage& m);
    Events onChghost(const IrcMessage& m);
    Events onChannelModeIs(const IrcMessage& m);
    Events onNames(const IrcMessage& m);
    Events onEndOfNames(const IrcMessage& m);
    Events roomLeft(const RoomPtr& room);
    void memberModesChanged(Events& events, const RoomPtr& room, const QString& folded,
                            const QString& who, std::int32_t oldBits) const;
    RoomPtr insideRoom(const QString& name) const;

    IrcIsupport server;
    bool seen = false;
    bool ircxMode = false;
    QString myNick;
    bool sysop = false;
    bool away = false;
    QHash<QString, RoomPtr> rooms; // casefolded name -> room joining or inside
    quint64 roomSerial = 0;
    // `rooms` by serial, rebuilt after a change: QUIT, NICK and AWAY lines walk every room, and
    // a busy server sends many more of them than rooms are entered or left.
    mutable QList<RoomPtr> roomOrder;
    mutable bool roomOrderValid = false;
    QSet<QString> ignored; // casefolded nicknames
};
