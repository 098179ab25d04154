/*
 * Turns what the room model and the server report about rooms into CMsChatPr events, each emitted
 * from a lambda handed to post. onRoomModel feeds a message to model.apply and passes the
 * resulting events through report and reportOne. Entering a room sends a MODE query and, on IRCX,
 * a PROP query. Its answer arrives through onPropList, onPropEnd or ownPropertiesRefused and ends
 * in propertiesAnswered, or a timer gives up on it. The propWaiting, propQuestion and propAskedAll
 * flags on each room carry that question between these calls. Room listings, held LISTX rows and
 * WHOIS replies are also handled here, with pending WHOIS data kept in ops until onEndOfWhois
 * takes it.
 */
#include "chattypes/ChatModes.h"
#include "control/ControlErrors.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcModes.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcSessionImpl.h"

#include <QSet>
#include <QTimer>

#include <utility>

namespace {

// Wraps a 32-bit integer as a reference variant, the form used for the old and new values of mode
// and limit changes.
CVariant RefLong(std::int32_t value) {
    return CVariant::Reference(CVariant::Long(value));
}

// Same for text, converted through QString::toStdString, which gives UTF-8.
CVariant RefText(const QString& value) {
    return CVariant::Reference(CVariant::String(value.toStdString()));
}

} // namespace

// ---- what the room model reports ----------------------------------------------------------

void CIrcSession::Impl::onRoomModel(const IrcMessage& m) {
    // apply both updates the model and returns what changed; an Entered event at the front of the
    // list marks our own JOIN.
    const IrcRoomModel::Events changes = model.apply(m);
    // Our own JOIN tells how the server sees us.
    if (!changes.isEmpty() && changes.first().kind == IrcRoomEvent::Kind::Entered &&
        !m.user().isEmpty()) {
        user = m.user();
        host = m.host();
    }
    report(changes);
    if (m.command == QLatin1String("CHGHOST") && model.isMe(m.nick())) {
        const QString old = user + QLatin1Char('@') + host;
        const QString identity = m.param(0) + QLatin1Char('@') + m.param(1);
        user = m.param(0);
        host = m.param(1);
        // model.me() is captured by value, so the event names the nickname current when the change
        // arrived.
        post([n = model.me(), old, identity](CMsChatPr& c) {
            emit c.UserPropertyChanged(n.toStdString(), {}, "Identity", RefText(old),
                                       RefText(identity));
        });
    }
}

// Events are reported one at a time, in the order the model returned them.
void CIrcSession::Impl::report(const IrcRoomModel::Events& changes) {
    for (const IrcRoomEvent& change : changes)
        reportOne(change);
}

void CIrcSession::Impl::reportOne(const IrcRoomEvent& e) {
    using Kind = IrcRoomEvent::Kind;
    // An event with no room gets an empty room object.
    const CRoomObject r = e.room ? CRoomObject(e.room) : CRoomObject();
    const std::string n = e.nickname.toStdString();
    switch (e.kind) {
    case Kind::Entered:
        // Entering is not emitted here; roomEntered decides when the room reaches state 2.
        roomEntered(e.room);
        break;
    case Kind::Left:
        // State 0 is also what joinFailed reports for a refused join.
        roomStateChanged(e.room, 0);
        break;
    case Kind::MemberJoined:
        // memberBag reads e.members.first(), so a MemberJoined event must carry at least one
        // member.
        post([r, n, bag = memberBag(e.members.first())](CMsChatPr& c) {
            emit c.MemberJoined(r, n, bag);
        });
        break;
    case Kind::MemberLeft:
        post([r, n](CMsChatPr& c) { emit c.MemberLeft(r, n); });
        break;
    case Kind::MemberKicked:
        post([r, n, w = e.by.toStdString(), t = e.text.toStdString()](CMsChatPr& c) {
            emit c.MemberKicked(r, n, w, t);
        });
        break;
    case Kind::OwnRenamed:
        // For renames, nickname holds the old name and text the new one: bob renaming to rob gives
        // old bob, new rob. The event is keyed by the old name.
        post([n, o = e.nickname, t = e.text](CMsChatPr& c) {
            emit c.UserPropertyChanged(n, {}, "Nickname", RefText(o), RefText(t));
        });
        break;
    case Kind::MemberRenamed:
        post([r, n, o = e.nickname, t = e.text](CMsChatPr& c) {
            // The renamed member is also passed as the one who made the change.
            emit c.MemberPropertyChanged(r, n, n, "Nickname", RefText(o), RefText(t));
        });
        break;
    case Kind::OwnModes:
        post([n, before = e.oldValue, after = e.newValue](CMsChatPr& c) {
            emit c.UserPropertyChanged(n, {}, "Modes", RefLong(before), RefLong(after));
        });
        break;
    case Kind::MemberModes:
        // e.by names who set the modes; oldValue and newValue are the member's mode bits before
        // and after.
        post([r, n, w = e.by.toStdString(), before = e.oldValue, after = e.newValue](CMsChatPr& c) {
            emit c.MemberPropertyChanged(r, n, w, "Modes", RefLong(before), RefLong(after));
        });
        break;
    case Kind::RoomModes:
    case Kind::RoomLimit:
        // Room modes and the member limit share one event shape; only the property name, chosen
        // from the kind, differs.
        post([r, w = e.by.toStdString(),
              name = e.kind == Kind::RoomModes ? "Modes" : "MaxMemberCount", before = e.oldValue,
              after = e.newValue](CMsChatPr& c) {
            emit c.RoomPropertyChanged(r, w, name, RefLong(before), RefLong(after));
        });
        break;
    case Kind::RoomProperties:
        // Requires e.room. The bag leaves out the IRCX-only fields, which roomBag adds only when
        // called with full set.
        post([r, bag = roomBag(*e.room, false)](CMsChatPr& c) {
            emit c.RoomPropertiesReceived(r, bag);
        });
        break;
    case Kind::NamesListed:
        // The member list is bracketed: MemberListBegin, one MemberJoined per member, then
        // MemberListEnd, posted in that order.
        post([r](CMsChatPr& c) { emit c.MemberListBegin(r, 0); });
        for (const IrcMember& member : e.members) {
            post([r, name = member.nickname.toStdString(), bag = memberBag(member)](CMsChatPr& c) {
                emit c.MemberJoined(r, name, bag);
            });
        }
        post([r](CMsChatPr& c) { emit c.MemberListEnd(r, 0); });
        break;
    }
}

void CIrcSession::Impl::roomEntered(const RoomPtr& room) {
    // The MODE query goes out on every server; only IRCX also waits for properties.
    lifecycle.send(IrcLines::modeLine(room->name));
    if (!model.ircx()) {
        // Without IRCX there is nothing to wait for, so the room is entered at once.
        roomStateChanged(room, 2);
        return;
    }
    // On IRCX the room's language must be in the cache when the view reads it on entering.
    room->propWaiting = true;
    // propQuestion marks the PROP reply as the answer to our own question for ownPropertiesRefused
    // and propertiesAnswered. propAskedAll starts false so the '*' retry can happen once.
    room->propQuestion = true;
    room->propAskedAll = false;
    lifecycle.send(
        IrcLines::propQueryLine(room->name, {QStringLiteral("TOPIC"), QStringLiteral("LANGUAGE"),
                                             QStringLiteral("ONJOIN"), QStringLiteral("ONPART")}));
    // A weak pointer keeps the timer from holding the room alive; a room gone before the timeout
    // is skipped.
    std::weak_ptr<CIrcRoom> weak = room;
    QTimer::singleShot(options.propertyWaitMs, &q, [this, weak] {
        const RoomPtr r = weak.lock();
        // propertiesAnswered clears propWaiting when the answer came in time, and then the timer
        // has nothing to do.
        if (!r || !r->propWaiting)
            return;
        r->propWaiting = false;
        // Gives up waiting: the room is entered without its properties and pump is called, while
        // propQuestion stays set.
        roomStateChanged(r, 2);
        pump();
    });
}

// Returns true when the numeric is a join refusal for a room still in the Joining phase and has
// been handled here; false means nothing was done.
bool CIrcSession::Impl::joinFailed(const RoomPtr& room, int code, const QString& text) {
    static const QSet<int> joinErrors = {
        ERR_CHANNELISFULL,      ERR_INVITEONLYCHAN,  ERR_BANNEDFROMCHAN, ERR_BADCHANNELKEY,
        ERR_NOSUCHCHANNEL,      ERR_TOOMANYCHANNELS, ERR_BADCHANMASK,    ERR_BADCHANNAME,
        ERR_NEEDREGGEDNICK,     ERR_SECUREONLYCHAN,  ERR_OPERONLY,       ERR_UNAVAILRESOURCE,
        IRCERR_ALREADYONCHANNEL};
    if (room->phase != CIrcRoom::Phase::Joining || !joinErrors.contains(code))
        return false;
    // The room is dropped from the model before the error and state 0 are reported.
    model.forget(room);
    // A wrong key is reported as ControlError::RoomNeedsKey; every other code is passed on as the
    // numeric itself.
    roomError(room, code == ERR_BADCHANNELKEY ? ControlError::RoomNeedsKey : code, text);
    roomStateChanged(room, 0);
    return true;
}

// Returns true when m is a refusal of our own PROP question and was consumed here, false for
// anything else.
bool CIrcSession::Impl::ownPropertiesRefused(const RoomPtr& room, const IrcMessage& m) {
    // The entering question names properties a room may not hold or may keep from non-hosts;
    // a refusal of them means "none", as an absent one does. Some servers answer "no such
    // property" (919) with no end of list after it.
    static const QSet<int> refusals = {IRCERR_BADPROPERTY, IRCERR_SECURITY, IRCERR_PROPMISSING};
    // A late answer, after the wait for it gave up, is still the answer to our own question.
    if (!room->propQuestion || !refusals.contains(m.numeric()))
        return false;
    // Only the missing-property reply can end the question; the security and bad-property refusals
    // are consumed and the wait goes on.
    if (m.numeric() != IRCERR_PROPMISSING)
        return true;
    // A server that took the whole list as one name still lists every property it shows us.
    if (m.param(2).contains(QLatin1Char(',')) && !room->propAskedAll) {
        // The flag limits the '*' retry to one, so a second comma-holding refusal ends the
        // question below instead of asking again.
        room->propAskedAll = true;
        lifecycle.send(IrcLines::propQueryLine(room->name, {QStringLiteral("*")}));
        return true;
    }
    // Ends the question with whatever onPropList has cached so far.
    propertiesAnswered(room);
    return true;
}

void CIrcSession::Impl::propertiesAnswered(const RoomPtr& room) {
    // With propQuestion cleared, later refusals pass through ownPropertiesRefused unhandled.
    room->propQuestion = false;
    if (room->propWaiting) {
        room->propWaiting = false;
        // If the timer has not fired yet, the room is entered now, before its properties are
        // emitted, so they arrive for an entered room.
        post([r = CRoomObject(room)](CMsChatPr& c) { emit c.RoomStateChanged(r, 2); });
    }
    // The full bag also carries the IRCX language, join text and part text gathered by onPropList.
    post([r = CRoomObject(room), bag = roomBag(*room, true)](CMsChatPr& c) {
        emit c.RoomPropertiesReceived(r, bag);
    });
}

CItemBag CIrcSession::Impl::memberBag(const IrcMember& member) const {
    // Modes always comes from model.memberBits; Identity is added only when the model knows it.
    CItemBag bag = CItemBag::Make("Member");
    bag.SetItem("Nickname", CVariant::String(member.nickname.toStdString()));
    bag.SetItem("Modes", CVariant::Long(model.memberBits(member)));
    if (!member.identity.isEmpty())
        bag.SetItem("Identity", CVariant::String(member.identity.toStdString()));
    return bag;
}

CItemBag CIrcSession::Impl::roomBag(const CIrcRoom& room, bool full) const {
    // Keyword appears only when set; full adds the IRCX fields, and only on an IRCX server.
    CItemBag bag = CItemBag::Make("Room");
    bag.SetItem("Name", CVariant::String(room.name.toStdString()));
    bag.SetItem("Topic", CVariant::String(room.topic.toStdString()));
    bag.SetItem("MaxMemberCount", CVariant::Long(room.maxMemberCount));
    bag.SetItem("Modes", CVariant::Long(room.modes));
    if (!room.keyword.isEmpty())
        bag.SetItem("Keyword", CVariant::String(room.keyword.toStdString()));
    if (full && model.ircx()) {
        bag.SetItem("Language", CVariant::String(room.language.toStdString()));
        bag.SetItem("OnJoin", CVariant::String(room.onJoin.toStdString()));
        bag.SetItem("OnPart", CVariant::String(room.onPart.toStdString()));
    }
    return bag;
}

// ---- room properties ----------------------------------------------------------------------

void CIrcSession::Impl::onTopic(const IrcMessage& m) {
    // Topic changes for an untracked room, or one not yet inside, are ignored.
    const RoomPtr room = model.trackedRoom(m.param(0));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    const QString old = room->topic;
    room->topic = m.param(1);
    // The changer's nickname and both the old and new topic are captured by value before posting.
    post([r = CRoomObject(room), w = m.nick().toStdString(), old, n = room->topic](CMsChatPr& c) {
        emit c.RoomPropertyChanged(r, w, "Topic", RefText(old), RefText(n));
    });
}

// Unlike onTopic, any tracked room is updated, whatever its phase.
void CIrcSession::Impl::onProp(const IrcMessage& m) {
    const RoomPtr room = model.trackedRoom(m.param(0));
    if (!room)
        return;
    // Property names are matched case-insensitively by upper-casing, so 'onjoin' matches ONJOIN.
    const QString property = m.param(1).toUpper();
    const QString value = m.param(2);
    const QString who = m.nick();
    // Stores the new value in the room's field and posts a change carrying the old one. Only TOPIC
    // and LANGUAGE use it; the other properties are updated silently.
    auto changed = [&](const char* name, QString& field) {
        const QString old = field;
        field = value;
        post([r = CRoomObject(room), w = who.toStdString(), name, old, value](CMsChatPr& c) {
            emit c.RoomPropertyChanged(r, w, name, RefText(old), RefText(value));
        });
    };
    if (property == QLatin1String("TOPIC"))
        changed("Topic", room->topic);
    else if (property == QLatin1String("LANGUAGE"))
        changed("Language", room->language);
    else if (property == QLatin1String("ONJOIN"))
        room->onJoin = value;
    else if (property == QLatin1String("ONPART"))
        room->onPart = value;
    else if (property == QLatin1String("MEMBERKEY"))
        room->keyword = value;
}

void CIrcSession::Impl::onTopicReply(const IrcMessage& m) {
    // RPL_TOPIC carries the topic in param 2; any other numeric routed here clears the cached
    // topic.
    if (const RoomPtr room = model.trackedRoom(m.param(1)))
        room->topic = m.numeric() == RPL_TOPIC ? m.param(2) : QString();
}

// Fills the cache from one property-list row without emitting anything; propertiesAnswered later
// sends the values together.
void CIrcSession::Impl::onPropList(const IrcMessage& m) {
    const RoomPtr room = model.trackedRoom(m.param(1));
    if (!room)
        return;
    const QString property = m.param(2).toUpper();
    const QString value = m.param(3);
    if (property == QLatin1String("TOPIC"))
        room->topic = value;
    else if (property == QLatin1String("LANGUAGE"))
        room->language = value;
    else if (property == QLatin1String("ONJOIN"))
        room->onJoin = value;
    else if (property == QLatin1String("ONPART"))
        room->onPart = value;
}

void CIrcSession::Impl::onPropEnd(const IrcMessage& m) {
    const RoomPtr room = model.trackedRoom(m.param(1));
    // Only a room already inside takes the end of list as the answer.
    if (room && room->phase == CIrcRoom::Phase::Inside)
        propertiesAnswered(room);
}

// ---- room listing -------------------------------------------------------------------------

void CIrcSession::Impl::onList(const IrcMessage& m) {
    // Rows that do not parse are dropped.
    if (const auto row = IrcListing::ParseListRow(m.params))
        reportListRow(*row);
}

void CIrcSession::Impl::onListx(const IrcMessage& m) {
    // A LISTX row is held rather than reported, so a following PICS reply can be attached to it; a
    // new row overwrites one that was not flushed.
    listxRow = IrcListing::ParseListxRow(m.params);
}

void CIrcSession::Impl::onListxPics(const IrcMessage& m) {
    // PICS with no held row is ignored; the last parameter is taken as the value.
    if (listxRow)
        listxRow->pics = m.params.value(m.params.size() - 1);
}

void CIrcSession::Impl::onListxEnd(const IrcMessage& m) {
    // A cut list is worth a word: the user may be missing rooms.
    if (m.numeric() == IRCRPL_LISTXTRUNC)
        serverText(ServerTextKind::Message, m.params.mid(1).join(QLatin1Char(' ')));
}

void CIrcSession::Impl::flushListxRow() {
    // std::exchange clears the held row, so each row is reported at most once.
    if (const auto row = std::exchange(listxRow, std::nullopt))
        reportListRow(*row);
}

void CIrcSession::Impl::reportListRow(const IrcListing::Row& row) {
    // Rows outside the current listing query are dropped before any bag is built.
    if (!IrcListing::PassesQuery(row, ops.listingQuery()))
        return;
    CItemBag bag = CItemBag::Make("Room");
    bag.SetItem("Name", CVariant::String(row.name.toStdString()));
    bag.SetItem("MemberCount", CVariant::Long(std::int32_t(row.members)));
    bag.SetItem("Topic", CVariant::String(row.topic.toStdString()));
    if (row.modeLetters) {
        // Each letter is mapped to a room bit depending on IRCX and the server's ISUPPORT; the
        // bits are OR'd, so repeated letters change nothing.
        std::int32_t modes = 0;
        for (QChar letter : *row.modeLetters)
            modes |= IrcModes::RoomBit(letter, model.ircx(), model.isupport());
        bag.SetItem("Modes", CVariant::Long(modes));
    }
    if (row.limit)
        bag.SetItem("MaxMemberCount", CVariant::Long(*row.limit));
    if (row.pics)
        bag.SetItem("PICS", CVariant::String(row.pics->toStdString()));
    // Listed rooms go out with an empty room object rather than a tracked room.
    post([bag](CMsChatPr& c) { emit c.RoomPropertiesReceived(CRoomObject(), bag); });
}

// ---- who is -------------------------------------------------------------------------------

void CIrcSession::Impl::onWhoisReply(const IrcMessage& m) {
    // Replies are matched to a pending request by the case-folded nickname in param 1.
    IrcOperations::WhoisRequest* request = ops.whoisFor(model.fold(m.param(1)));
    if (!request) {
        // A reply that no request asked for is shown as server text, without its first parameter.
        serverText(ServerTextKind::Message, m.params.mid(1).join(QLatin1Char(' ')));
        return;
    }
    switch (m.numeric()) {
    case RPL_WHOISUSER:
        request->bag.SetItem("Nickname", CVariant::String(m.param(1).toStdString()));
        request->bag.SetItem(
            "Identity",
            CVariant::String((m.param(2) + QLatin1Char('@') + m.param(3)).toStdString()));
        request->bag.SetItem("UserName", CVariant::String(m.param(2).toStdString()));
        request->bag.SetItem("IPAddress", CVariant::String(m.param(3).toStdString()));
        // The real name is the last parameter.
        request->bag.SetItem("RealName",
                             CVariant::String(m.params.value(m.params.size() - 1).toStdString()));
        break;
    case RPL_WHOISOPERATOR:
        request->sysop = true;
        break;
    case RPL_WHOISSERVER:
        request->bag.SetItem("Server", CVariant::String(m.param(2).toStdString()));
        break;
    case RPL_WHOISCHANNELS:
        request->bag.SetItem("Rooms", CVariant::String(m.param(2).trimmed().toStdString()));
        break;
    case RPL_WHOISACCOUNT:
        request->bag.SetItem("Account", CVariant::String(m.param(2).toStdString()));
        break;
    default:
        break;
    }
}

void CIrcSession::Impl::onEndOfWhois(const IrcMessage& m) {
    const QString folded = model.fold(m.param(1));
    // takeWhois removes the request, so later replies for this nickname find none.
    std::optional<IrcOperations::WhoisRequest> request = ops.takeWhois(folded);
    if (!request)
        return;
    const RoomPtr room = request->room.lock();
    // Nothing is emitted when the request failed, its room has gone or been removed, or no user
    // reply arrived to set Identity.
    if (request->failed || !room || room->removed || request->bag.HasItem("Identity") == 0)
        return;
    std::int32_t bits = 0;
    // A current member's bits come from the model; otherwise IrcModes::MemberBits is given
    // model.isIgnored for the nickname.
    if (auto member = room->members.constFind(folded); member != room->members.constEnd())
        bits = model.memberBits(member.value());
    else
        bits = IrcModes::MemberBits({}, false, false, model.isIgnored(m.param(1)));
    // Operator and away flags gathered from the replies are added on top, so a non-member with
    // bits 0 who is an operator gets MemberMode::Sysop.
    if (request->sysop)
        bits |= MemberMode::Sysop;
    if (request->away)
        bits |= MemberMode::Away;
    request->bag.SetItem("Modes", CVariant::Long(bits));
    post([r = CRoomObject(room), bag = request->bag](CMsChatPr& c) {
        emit c.MemberPropertiesReceived(r, bag);
    });
}
