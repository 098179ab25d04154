/*
 * Keeps the engine's view of the rooms being joined or entered and turns membership and mode lines
 * into lists of IrcRoomEvent. apply() dispatches a line by numeric or command to one on* handler.
 * Each handler updates the CIrcRoom objects in rooms, keyed by room name or nickname folded with
 * the server's case mapping, and returns the events that follow. A room must be tracked before our
 * own JOIN enters it, and most handlers act only on rooms that are Inside. Member mode bits are
 * derived, not stored: memberBits combines a member's symbols with our own sysop/away state and
 * the ignore set, so events compare the bits from before and after a change.
 */
#include "control/irc/IrcRoomModel.h"

#include "chattypes/ChatModes.h"
#include "control/irc/IrcMessage.h"
#include "control/irc/IrcModes.h"
#include "control/irc/IrcNumerics.h"

#include <algorithm>

namespace {

using Kind = IrcRoomEvent::Kind;

// Sets only kind, room and nickname; the other fields keep their defaults.
IrcRoomEvent Event(Kind kind, const IrcRoomModel::RoomPtr& room, const QString& nickname = {}) {
    IrcRoomEvent event;
    event.kind = kind;
    event.room = room;
    event.nickname = nickname;
    return event;
}

// Adds the actor and the before/after values that mode and limit events carry.
IrcRoomEvent Change(Kind kind, const IrcRoomModel::RoomPtr& room, const QString& nickname,
                    const QString& by, std::int32_t oldValue, std::int32_t newValue) {
    IrcRoomEvent event = Event(kind, room, nickname);
    event.by = by;
    event.oldValue = oldValue;
    event.newValue = newValue;
    return event;
}

} // namespace

// ---- dialect and self ---------------------------------------------------------------------

void IrcRoomModel::setIsupport(const IrcIsupport& isupport) {
    server = isupport;
}

// Rebuilds every key under the current case mapping, so that after the mapping in server changes,
// lookups still find rooms, members and ignored nicknames.
void IrcRoomModel::rekeyRooms() {
    QHash<QString, RoomPtr> rekeyed;
    for (const RoomPtr& room : std::as_const(rooms)) {
        QHash<QString, IrcMember> members;
        for (const IrcMember& member : std::as_const(room->members))
            members.insert(fold(member.nickname), member);
        room->members = members;
        rekeyed.insert(fold(room->name), room);
    }
    rooms = rekeyed;
    roomOrderValid = false;
    QSet<QString> refolded;
    for (const QString& nick : std::as_const(ignored))
        refolded.insert(fold(nick));
    ignored = refolded;
}

std::int32_t IrcRoomModel::ownBits() const {
    std::int32_t bits = 0;
    if (sysop)
        bits |= MemberMode::Sysop;
    if (away)
        bits |= MemberMode::Away;
    return bits;
}

// An unchanged state yields no event; the OwnModes event carries no room.
IrcRoomModel::Events IrcRoomModel::setOwnModes(bool nowSysop, bool nowAway) {
    const std::int32_t before = ownBits();
    sysop = nowSysop;
    away = nowAway;
    const std::int32_t after = ownBits();
    if (before == after)
        return {};
    return {Change(Kind::OwnModes, {}, myNick, {}, before, after)};
}

// Clears per-connection state; rooms, the ignore set and the serial counter are left alone.
void IrcRoomModel::resetSession() {
    ircxMode = false;
    myNick.clear();
    away = false;
    sysop = false;
    server = IrcIsupport();
    seen = false;
}

// ---- names --------------------------------------------------------------------------------

QString IrcRoomModel::fold(const QString& name) const {
    return IrcCaseFold(name, server.caseMapping);
}

// False while no own nickname is known, so nothing is taken for us before it is set.
bool IrcRoomModel::isMe(const QString& nick) const {
    return !myNick.isEmpty() && IrcCaseEquals(nick, myNick, server.caseMapping);
}

// In IRCX mode, names beginning "%#" or "%&" also count as rooms, on top of the server's channel
// prefixes.
bool IrcRoomModel::isChannel(const QString& name) const {
    return server.isChannelName(name) || (ircxMode && (name.startsWith(QLatin1String("%#")) ||
                                                       name.startsWith(QLatin1String("%&"))));
}

// ---- rooms --------------------------------------------------------------------------------

IrcRoomModel::RoomPtr IrcRoomModel::trackedRoom(const QString& name) const {
    // An empty name gives no room.
    if (name.isEmpty())
        return {};
    return rooms.value(fold(name));
}

IrcRoomModel::RoomPtr IrcRoomModel::insideRoom(const QString& name) const {
    RoomPtr room = trackedRoom(name);
    // A room still Joining counts as absent here.
    return room && room->phase == CIrcRoom::Phase::Inside ? room : RoomPtr();
}

// The sorted list is cached until a room is added or removed; sorting by serial gives the order of
// tracking, so serials 3, 1, 2 come back as 1, 2, 3.
QList<IrcRoomModel::RoomPtr> IrcRoomModel::orderedRooms() const {
    if (!roomOrderValid) {
        roomOrder = rooms.values();
        std::sort(roomOrder.begin(), roomOrder.end(),
                  [](const RoomPtr& a, const RoomPtr& b) { return a->serial < b->serial; });
        roomOrderValid = true;
    }
    return roomOrder;
}

// Puts the room in Joining with a new serial, so tracking it again moves it to the end of the
// order. Our own JOIN later moves it to Inside.
void IrcRoomModel::track(const RoomPtr& room, const QString& name) {
    room->name = name;
    room->phase = CIrcRoom::Phase::Joining;
    room->serial = ++roomSerial;
    rooms.insert(fold(name), room);
    roomOrderValid = false;
}

// The room object lives on for its other owners; only its membership state is cleared.
void IrcRoomModel::forget(const RoomPtr& room) {
    rooms.remove(fold(room->name));
    roomOrderValid = false;
    room->ClearMembership();
}

// Returns the rooms in entering order, so the caller can report each one in a stable order.
QList<IrcRoomModel::RoomPtr> IrcRoomModel::forgetAll() {
    const QList<RoomPtr> left = orderedRooms();
    rooms.clear();
    roomOrderValid = false;
    for (const RoomPtr& room : left)
        room->ClearMembership();
    return left;
}

// ---- members ------------------------------------------------------------------------------

std::int32_t IrcRoomModel::memberBits(const IrcMember& member) const {
    // Our own sysop and away flags count for our member entry even when that entry does not carry
    // them.
    const bool self = isMe(member.nickname);
    return IrcModes::MemberBits(member.symbols, member.sysop || (self && sysop),
                                member.away || (self && away),
                                ignored.contains(fold(member.nickname)));
}

bool IrcRoomModel::isIgnored(const QString& nick) const {
    return ignored.contains(fold(nick));
}

// The member's bits are taken before the ignore set changes, so memberModesChanged can tell
// whether they differ; for a nickname not in the room only the set changes.
IrcRoomModel::Events IrcRoomModel::setIgnored(const RoomPtr& room, const QString& nick, bool ignore,
                                              const QString& by) {
    const QString folded = fold(nick);
    const auto it = room->members.constFind(folded);
    const std::int32_t before = it == room->members.constEnd() ? 0 : memberBits(it.value());
    if (ignore)
        ignored.insert(folded);
    else
        ignored.remove(folded);
    Events events;
    if (it != room->members.constEnd())
        memberModesChanged(events, room, folded, by, before);
    // Lifting it says so, as the "no longer ignored" bit, so the member's role shows again.
    if (!ignore) {
        for (IrcRoomEvent& event : events)
            event.newValue |= MemberMode::NotIgnored;
    }
    return events;
}

// No event when the member is gone or the bits are unchanged; the event uses the member's stored
// spelling of the nickname.
void IrcRoomModel::memberModesChanged(Events& events, const RoomPtr& room, const QString& folded,
                                      const QString& who, std::int32_t oldBits) const {
    const auto it = room->members.constFind(folded);
    if (it == room->members.constEnd())
        return;
    const std::int32_t newBits = memberBits(it.value());
    if (newBits != oldBits)
        events.append(Change(Kind::MemberModes, room, it->nickname, who, oldBits, newBits));
}

// ---- lines --------------------------------------------------------------------------------

bool IrcRoomModel::handles(const IrcMessage& m) {
    // Covers the same commands and numerics that apply() dispatches.
    static const QSet<QString> commands = {QStringLiteral("JOIN"), QStringLiteral("PART"),
                                           QStringLiteral("KICK"), QStringLiteral("QUIT"),
                                           QStringLiteral("NICK"), QStringLiteral("MODE"),
                                           QStringLiteral("AWAY"), QStringLiteral("CHGHOST")};
    if (m.isNumeric())
        return m.numeric() == RPL_CHANNELMODEIS || m.numeric() == RPL_NAMREPLY ||
               m.numeric() == RPL_ENDOFNAMES;
    return commands.contains(m.command);
}

IrcRoomModel::Events IrcRoomModel::apply(const IrcMessage& m) {
    using Handler = Events (IrcRoomModel::*)(const IrcMessage&);
    // Member-function pointers, built once; a command not listed yields no events.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("JOIN"), &IrcRoomModel::onJoin},
        {QStringLiteral("PART"), &IrcRoomModel::onPart},
        {QStringLiteral("KICK"), &IrcRoomModel::onKick},
        {QStringLiteral("QUIT"), &IrcRoomModel::onQuit},
        {QStringLiteral("NICK"), &IrcRoomModel::onNick},
        {QStringLiteral("MODE"), &IrcRoomModel::onMode},
        {QStringLiteral("AWAY"), &IrcRoomModel::onAway},
        {QStringLiteral("CHGHOST"), &IrcRoomModel::onChghost},
    };
    if (m.isNumeric()) {
        switch (m.numeric()) {
        case RPL_CHANNELMODEIS:
            return onChannelModeIs(m);
        case RPL_NAMREPLY:
            return onNames(m);
        case RPL_ENDOFNAMES:
            return onEndOfNames(m);
        default:
            return {};
        }
    }
    if (const auto it = handlers.constFind(m.command); it != handlers.constEnd())
        return (this->*it.value())(m);
    return {};
}

IrcRoomModel::Events IrcRoomModel::onJoin(const IrcMessage& m) {
    const QString name = m.param(0);
    const RoomPtr room = trackedRoom(name);
    if (!room)
        return {}; // a room we never asked for (forced joins) has no room object to report on
    // The identity is user@host only when the source has a user part.
    const QString nick = m.nick();
    const QString identity =
        m.user().isEmpty() ? QString() : m.user() + QLatin1Char('@') + m.host();
    // Our own JOIN enters only a Joining room and resets its member list to us alone; a repeated
    // own JOIN is ignored.
    if (isMe(nick)) {
        if (room->phase != CIrcRoom::Phase::Joining)
            return {};
        // The room takes the server's spelling of its name.
        room->name = name;
        room->members.clear();
        room->members.insert(fold(nick), IrcMember{nick, identity, {}, false, false});
        room->phase = CIrcRoom::Phase::Inside;
        return {Event(Kind::Entered, room, nick)};
    }
    // JOINs by others count only once we are inside.
    if (room->phase != CIrcRoom::Phase::Inside)
        return {};
    const IrcMember member{nick, identity, {}, false, false};
    room->members.insert(fold(nick), member);
    if (!room->firstNamesDone) {
        // Reported with the listing, once it ends.
        room->pendingNames.append(member);
        return {};
    }
    IrcRoomEvent joined = Event(Kind::MemberJoined, room, nick);
    // The member is reported at once because the first listing has already ended.
    joined.members = {member};
    return {joined};
}

IrcRoomModel::Events IrcRoomModel::roomLeft(const RoomPtr& room) {
    forget(room);
    return {Event(Kind::Left, room)};
}

IrcRoomModel::Events IrcRoomModel::onPart(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(0));
    if (!room)
        return {};
    const QString nick = m.nick();
    // Our own PART forgets the room and reports it left; someone else's PART gives an event only
    // when that member was listed.
    if (isMe(nick))
        return roomLeft(room);
    if (room->members.remove(fold(nick)) == 0)
        return {};
    return {Event(Kind::MemberLeft, room, nick)};
}

IrcRoomModel::Events IrcRoomModel::onKick(const IrcMessage& m) {
    const RoomPtr room = insideRoom(m.param(0));
    if (!room)
        return {};
    // The kick event comes first, followed by Left when we were the one kicked.
    const QString kicked = m.param(1);
    IrcRoomEvent kick = Event(Kind::MemberKicked, room, kicked);
    kick.by = m.nick();
    kick.text = m.param(2);
    Events events{kick};
    room->members.remove(fold(kicked));
    if (isMe(kicked))
        events += roomLeft(room);
    return events;
}

IrcRoomModel::Events IrcRoomModel::onQuit(const IrcMessage& m) {
    const QString nick = m.nick();
    const QString folded = fold(nick);
    Events events;
    // A quit removes the nickname from every room it was in, walked in entering order so the
    // events come in a stable order.
    for (const RoomPtr& room : orderedRooms()) {
        if (room->members.remove(folded) != 0)
            events.append(Event(Kind::MemberLeft, room, nick));
    }
    return events;
}

IrcRoomModel::Events IrcRoomModel::onNick(const IrcMessage& m) {
    const QString oldNick = m.nick();
    const QString newNick = m.param(0);
    if (newNick.isEmpty())
        return {};
    const QString oldFolded = fold(oldNick);
    // An ignored nickname stays ignored under its new name.
    if (ignored.remove(oldFolded))
        ignored.insert(fold(newNick));
    Events events;
    // Our own rename updates myNick and adds an OwnRenamed event with no room; the room walk below
    // still uses the old key.
    if (isMe(oldNick)) {
        myNick = newNick;
        IrcRoomEvent own = Event(Kind::OwnRenamed, {}, oldNick);
        own.text = newNick;
        events.append(own);
    }
    for (const RoomPtr& room : orderedRooms()) {
        auto it = room->members.find(oldFolded);
        if (it == room->members.end())
            continue;
        // Removed and reinserted because the key, the folded nickname, changes; a change of case
        // only still works, reinserting under the same key.
        IrcMember member = it.value();
        room->members.erase(it);
        member.nickname = newNick;
        room->members.insert(fold(newNick), member);
        IrcRoomEvent renamed = Event(Kind::MemberRenamed, room, oldNick);
        renamed.text = newNick;
        events.append(renamed);
    }
    return events;
}

IrcRoomModel::Events IrcRoomModel::onUserMode(const IrcMessage& m) {
    if (!isMe(m.param(0)))
        return {};
    bool nowSysop = sysop;
    bool adding = true;
    // The mode text after the target is joined into one string and walked letter by letter. 'o' or
    // 'O', and in IRCX mode 'a', set or clear sysop according to the last sign, so "+iw-o" ends
    // with sysop cleared. The away state is kept as it was.
    for (QChar letter : m.params.mid(1).join(QString())) {
        if (letter == QLatin1Char('+') || letter == QLatin1Char('-'))
            adding = letter == QLatin1Char('+');
        else if (letter == QLatin1Char('o') || letter == QLatin1Char('O') ||
                 (ircxMode && letter == QLatin1Char('a')))
            nowSysop = adding;
    }
    return setOwnModes(nowSysop, away);
}

IrcRoomModel::Events IrcRoomModel::onMode(const IrcMessage& m) {
    const QString target = m.param(0);
    // A target that is not a room makes this a user mode line.
    if (!isChannel(target))
        return onUserMode(m);
    const RoomPtr room = insideRoom(target);
    if (!room)
        return {};
    const QString who = m.nick();
    const std::int32_t oldModes = room->modes;
    const std::int32_t oldLimit = room->maxMemberCount;
    // Members in the order the line names them, with their bits before the line.
    QList<std::pair<QString, std::int32_t>> touched;
    for (const IrcModeChange& change : IrcModes::ParseChanges(m.params.mid(1), server)) {
        const auto kind = server.modeKind(change.letter);
        if (kind == IrcIsupport::ModeKind::Prefix) {
            const QString folded = fold(change.argument);
            auto it = room->members.find(folded);
            if (it == room->members.end())
                continue;
            // Bits are recorded only the first time a member is touched, so "+o-o bob" is compared
            // with bob's bits from before the line and gives no event.
            if (std::none_of(touched.begin(), touched.end(),
                             [&](const auto& t) { return t.first == folded; }))
                touched.append({folded, memberBits(it.value())});
            // The symbol is removed first, so adding it twice keeps a single copy.
            const QChar symbol = server.prefixForMode(change.letter);
            it->symbols.remove(symbol);
            if (change.adding)
                it->symbols.append(symbol);
        } else if (change.letter == QLatin1Char('k')) {
            // Removing the key clears it and removing the limit sets it to 0; a limit argument
            // that is not a number also gives 0 through toInt.
            room->keyword = change.adding ? change.argument : QString();
        } else if (change.letter == QLatin1Char('l')) {
            room->maxMemberCount = change.adding ? change.argument.toInt() : 0;
        } else if (kind == IrcIsupport::ModeKind::NoArg) {
            // A letter with no bit from RoomBit is still kept in modeString.
            const std::int32_t bit = IrcModes::RoomBit(change.letter, ircxMode, server);
            room->modeString.remove(change.letter);
            if (change.adding)
                room->modeString.append(change.letter);
            if (bit)
                room->modes = change.adding ? (room->modes | bit) : (room->modes & ~bit);
        }
    }
    // Member changes come first, in the order the line named them, then room modes, then the
    // limit; a key change gives no event.
    Events events;
    for (const auto& [folded, before] : touched)
        memberModesChanged(events, room, folded, who, before);
    if (room->modes != oldModes)
        events.append(Change(Kind::RoomModes, room, {}, who, oldModes, room->modes));
    if (room->maxMemberCount != oldLimit)
        events.append(Change(Kind::RoomLimit, room, {}, who, oldLimit, room->maxMemberCount));
    return events;
}

IrcRoomModel::Events IrcRoomModel::onAway(const IrcMessage& m) {
    const QString nick = m.nick();
    const QString folded = fold(nick);
    // AWAY with text marks the member away; AWAY without text marks them back.
    const bool nowAway = !m.param(0).isEmpty();
    Events events;
    for (const RoomPtr& room : orderedRooms()) {
        auto it = room->members.find(folded);
        // Members already in that state are skipped, so no empty change is reported.
        if (it == room->members.end() || it->away == nowAway)
            continue;
        const std::int32_t before = memberBits(it.value());
        it->away = nowAway;
        memberModesChanged(events, room, folded, nick, before);
    }
    return events;
}

IrcRoomModel::Events IrcRoomModel::onChghost(const IrcMessage& m) {
    // The new user and host are param(0) and param(1); no event is produced.
    const QString identity = m.param(0) + QLatin1Char('@') + m.param(1);
    const QString folded = fold(m.nick());
    for (const RoomPtr& room : orderedRooms()) {
        auto it = room->members.find(folded);
        if (it != room->members.end())
            it->identity = identity;
    }
    return {};
}

IrcRoomModel::Events IrcRoomModel::onChannelModeIs(const IrcMessage& m) {
    // param(1) is the room; its modes and limit are replaced as a whole, not merged.
    const RoomPtr room = insideRoom(m.param(1));
    if (!room)
        return {};
    room->modes = 0;
    room->modeString.clear();
    room->maxMemberCount = 0;
    for (const IrcModeChange& change : IrcModes::ParseChanges(m.params.mid(2), server)) {
        // Only '+' entries are taken; anything removed here is skipped.
        if (!change.adding)
            continue;
        if (change.letter == QLatin1Char('k'))
            room->keyword = change.argument;
        else if (change.letter == QLatin1Char('l'))
            room->maxMemberCount = change.argument.toInt();
        else if (server.modeKind(change.letter) == IrcIsupport::ModeKind::NoArg) {
            room->modeString.append(change.letter);
            room->modes |= IrcModes::RoomBit(change.letter, ircxMode, server);
        }
    }
    // RoomProperties is reported even when nothing changed.
    return {Event(Kind::RoomProperties, room)};
}

IrcRoomModel::Events IrcRoomModel::onNames(const IrcMessage& m) {
    // "353 me = #r :names", or without the visibility symbol on old servers.
    const qsizetype roomIndex = isChannel(m.param(1)) ? 1 : 2;
    const RoomPtr room = insideRoom(m.param(roomIndex));
    if (!room)
        return {};
    room->namesInProgress = true;
    const QStringList entries = m.param(roomIndex + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const auto split = IrcModes::SplitNamesEntry(entry, server, ircxMode);
        if (split.nickname.isEmpty())
            continue;
        // operator[] creates the member when absent, so a name listed before its JOIN is still
        // added; an existing entry keeps its away flag, and its identity when the entry lists
        // none.
        IrcMember& member = room->members[fold(split.nickname)];
        member.nickname = split.nickname;
        member.symbols = split.symbols;
        if (!split.identity.isEmpty())
            member.identity = split.identity;
        // Each entry is also queued for the listing event, and repeats are filtered when the
        // listing ends.
        room->pendingNames.append(member);
    }
    // No event until the listing ends.
    return {};
}

IrcRoomModel::Events IrcRoomModel::onEndOfNames(const IrcMessage& m) {
    const RoomPtr room = insideRoom(m.param(1));
    if (!room)
        return {};
    // The view takes the first row of a listing for the user: we come first.
    IrcRoomEvent listed = Event(Kind::NamesListed, room);
    // seenNames drops duplicates between our own row, repeated NAMES lines and JOINs queued during
    // the listing.
    QSet<QString> seenNames;
    const QString self = fold(myNick);
    if (auto it = room->members.constFind(self); it != room->members.constEnd()) {
        listed.members.append(it.value());
        seenNames.insert(self);
    }
    for (const IrcMember& pending : std::as_const(room->pendingNames)) {
        const QString folded = fold(pending.nickname);
        // Entries are read again from members, so the event carries each member's latest state and
        // skips any removed meanwhile.
        auto it = room->members.constFind(folded);
        if (it == room->members.constEnd() || seenNames.contains(folded))
            continue;
        seenNames.insert(folded);
        listed.members.append(it.value());
    }
    room->pendingNames.clear();
    room->namesInProgress = false;
    // Once the first listing has ended, later JOINs are reported one by one instead of being
    // queued.
    room->firstNamesDone = true;
    return {listed};
}
