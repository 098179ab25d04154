#include "chattypes/ChatModes.h"
#include "control/ControlErrors.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcModes.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcSessionImpl.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

CVariant RefLong(std::int32_t value) {
    return CVariant::Reference(CVariant::Long(value));
}

CVariant RefText(const QString& value) {
    return CVariant::Reference(CVariant::String(value.toStdString()));
}

} // namespace

// ---- entering and leaving -----------------------------------------------------------------

void CIrcSession::Impl::onJoin(const IrcMessage& m) {
    const QString name = m.param(0);
    const RoomPtr room = trackedRoom(name);
    if (!room)
        return; // a room we never asked for (forced joins) has no room object to report on
    const QString nick = m.nick();
    const QString identity =
        m.user().isEmpty() ? QString() : m.user() + QLatin1Char('@') + m.host();
    if (isMe(nick)) {
        if (room->phase != CIrcRoom::Phase::Joining)
            return;
        if (!m.user().isEmpty()) {
            myUser = m.user();
            myHost = m.host();
        }
        room->name = name;
        room->members.clear();
        room->members.insert(fold(nick), IrcMember{nick, identity, {}, false, false});
        room->phase = CIrcRoom::Phase::Inside;
        roomEntered(room);
        return;
    }
    if (room->phase != CIrcRoom::Phase::Inside)
        return;
    IrcMember member{nick, identity, {}, false, false};
    room->members.insert(fold(nick), member);
    if (!room->firstNamesDone) {
        room->pendingNames.append(member);
        return;
    }
    post([o = CRoomObject(room), n = nick.toStdString(), bag = memberBag(member)](CMsChatPr& c) {
        emit c.MemberJoined(o, n, bag);
    });
}

void CIrcSession::Impl::roomEntered(const RoomPtr& room) {
    send(IrcLines::modeLine(room->name));
    if (!ircx) {
        post([o = CRoomObject(room)](CMsChatPr& c) { emit c.RoomStateChanged(o, 2); });
        return;
    }
    // On IRCX the room's language must be in the cache when the view reads it on entering.
    room->propWaiting = true;
    send(IrcLines::propQueryLine(room->name, {QStringLiteral("TOPIC"), QStringLiteral("LANGUAGE"),
                                              QStringLiteral("ONJOIN"), QStringLiteral("ONPART")}));
    std::weak_ptr<CIrcRoom> weak = room;
    QTimer::singleShot(options.propertyWaitMs, &q, [this, weak] {
        const RoomPtr r = weak.lock();
        if (!r || !r->propWaiting)
            return;
        r->propWaiting = false;
        post([o = CRoomObject(r)](CMsChatPr& c) { emit c.RoomStateChanged(o, 2); });
        pump();
    });
}

void CIrcSession::Impl::roomLeft(const RoomPtr& room) {
    rooms.remove(fold(room->name));
    room->ClearMembership();
    post([o = CRoomObject(room)](CMsChatPr& c) { emit c.RoomStateChanged(o, 0); });
}

bool CIrcSession::Impl::joinFailed(const RoomPtr& room, int code, const QString& text) {
    static const QSet<int> joinErrors = {
        ERR_CHANNELISFULL,      ERR_INVITEONLYCHAN,  ERR_BANNEDFROMCHAN, ERR_BADCHANNELKEY,
        ERR_NOSUCHCHANNEL,      ERR_TOOMANYCHANNELS, ERR_BADCHANMASK,    ERR_BADCHANNAME,
        ERR_NEEDREGGEDNICK,     ERR_SECUREONLYCHAN,  ERR_OPERONLY,       ERR_UNAVAILRESOURCE,
        IRCERR_ALREADYONCHANNEL};
    if (room->phase != CIrcRoom::Phase::Joining || !joinErrors.contains(code))
        return false;
    rooms.remove(fold(room->name));
    room->ClearMembership();
    roomError(room, code == ERR_BADCHANNELKEY ? ControlError::RoomNeedsKey : code, text);
    post([o = CRoomObject(room)](CMsChatPr& c) { emit c.RoomStateChanged(o, 0); });
    return true;
}

void CIrcSession::Impl::onPart(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(0));
    if (!room)
        return;
    const QString nick = m.nick();
    if (isMe(nick)) {
        roomLeft(room);
        return;
    }
    if (room->members.remove(fold(nick)) == 0)
        return;
    post(
        [o = CRoomObject(room), n = nick.toStdString()](CMsChatPr& c) { emit c.MemberLeft(o, n); });
}

void CIrcSession::Impl::onKick(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(0));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    const QString kicked = m.param(1);
    post([o = CRoomObject(room), k = kicked.toStdString(), w = m.nick().toStdString(),
          r = m.param(2).toStdString()](CMsChatPr& c) { emit c.MemberKicked(o, k, w, r); });
    room->members.remove(fold(kicked));
    if (isMe(kicked))
        roomLeft(room);
}

void CIrcSession::Impl::onQuit(const IrcMessage& m) {
    const QString nick = m.nick();
    const QString folded = fold(nick);
    for (const RoomPtr& room : orderedRooms()) {
        if (room->members.remove(folded) == 0)
            continue;
        post([o = CRoomObject(room), n = nick.toStdString()](CMsChatPr& c) {
            emit c.MemberLeft(o, n);
        });
    }
}

void CIrcSession::Impl::onNick(const IrcMessage& m) {
    const QString oldNick = m.nick();
    const QString newNick = m.param(0);
    if (newNick.isEmpty())
        return;
    const QString oldFolded = fold(oldNick);
    if (ignored.remove(oldFolded))
        ignored.insert(fold(newNick));
    if (isMe(oldNick)) {
        me = newNick;
        post([o = oldNick, n = newNick](CMsChatPr& c) {
            emit c.UserPropertyChanged(o.toStdString(), {}, "Nickname", RefText(o), RefText(n));
        });
    }
    for (const RoomPtr& room : orderedRooms()) {
        auto it = room->members.find(oldFolded);
        if (it == room->members.end())
            continue;
        IrcMember member = it.value();
        room->members.erase(it);
        member.nickname = newNick;
        room->members.insert(fold(newNick), member);
        post([r = CRoomObject(room), o = oldNick, n = newNick](CMsChatPr& c) {
            emit c.MemberPropertyChanged(r, o.toStdString(), o.toStdString(), "Nickname",
                                         RefText(o), RefText(n));
        });
    }
}

// ---- modes and properties -----------------------------------------------------------------

void CIrcSession::Impl::memberModesChanged(const RoomPtr& room, const QString& folded,
                                           const QString& who, std::int32_t oldBits) {
    const auto it = room->members.constFind(folded);
    if (it == room->members.constEnd())
        return;
    const std::int32_t newBits = memberBits(it.value());
    if (newBits == oldBits)
        return;
    post([r = CRoomObject(room), n = it->nickname.toStdString(), w = who.toStdString(), oldBits,
          newBits](CMsChatPr& c) {
        emit c.MemberPropertyChanged(r, n, w, "Modes", RefLong(oldBits), RefLong(newBits));
    });
}

void CIrcSession::Impl::onMode(const IrcMessage& m) {
    const QString target = m.param(0);
    const QString who = m.nick();
    if (!isChannel(target)) {
        if (!isMe(target))
            return;
        bool sysop = ownSysop;
        bool adding = true;
        for (QChar letter : m.params.mid(1).join(QString())) {
            if (letter == QLatin1Char('+') || letter == QLatin1Char('-'))
                adding = letter == QLatin1Char('+');
            else if (letter == QLatin1Char('o') || letter == QLatin1Char('O') ||
                     (ircx && letter == QLatin1Char('a')))
                sysop = adding;
        }
        changeOwnModes(sysop, ownAway);
        return;
    }
    const RoomPtr room = trackedRoom(target);
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    const std::int32_t oldModes = room->modes;
    const std::int32_t oldLimit = room->maxMemberCount;
    // Members in the order the line names them, with their bits before the line.
    QList<std::pair<QString, std::int32_t>> touched;
    for (const IrcModeChange& change : IrcModes::ParseChanges(m.params.mid(1), isupport)) {
        const auto kind = isupport.modeKind(change.letter);
        if (kind == IrcIsupport::ModeKind::Prefix) {
            const QString folded = fold(change.argument);
            auto it = room->members.find(folded);
            if (it == room->members.end())
                continue;
            if (std::none_of(touched.begin(), touched.end(),
                             [&](const auto& t) { return t.first == folded; }))
                touched.append({folded, memberBits(it.value())});
            const QChar symbol = isupport.prefixForMode(change.letter);
            it->symbols.remove(symbol);
            if (change.adding)
                it->symbols.append(symbol);
        } else if (change.letter == QLatin1Char('k')) {
            room->keyword = change.adding ? change.argument : QString();
        } else if (change.letter == QLatin1Char('l')) {
            room->maxMemberCount = change.adding ? change.argument.toInt() : 0;
        } else if (kind == IrcIsupport::ModeKind::NoArg) {
            const std::int32_t bit = IrcModes::RoomBit(change.letter, ircx, isupport);
            room->modeString.remove(change.letter);
            if (change.adding)
                room->modeString.append(change.letter);
            if (bit)
                room->modes = change.adding ? (room->modes | bit) : (room->modes & ~bit);
        }
    }
    for (const auto& [folded, before] : touched)
        memberModesChanged(room, folded, who, before);
    if (room->modes != oldModes) {
        post([r = CRoomObject(room), w = who.toStdString(), oldModes,
              n = room->modes](CMsChatPr& c) {
            emit c.RoomPropertyChanged(r, w, "Modes", RefLong(oldModes), RefLong(n));
        });
    }
    if (room->maxMemberCount != oldLimit) {
        post([r = CRoomObject(room), w = who.toStdString(), oldLimit,
              n = room->maxMemberCount](CMsChatPr& c) {
            emit c.RoomPropertyChanged(r, w, "MaxMemberCount", RefLong(oldLimit), RefLong(n));
        });
    }
}

void CIrcSession::Impl::onTopic(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(0));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    const QString old = room->topic;
    room->topic = m.param(1);
    post([r = CRoomObject(room), w = m.nick().toStdString(), old, n = room->topic](CMsChatPr& c) {
        emit c.RoomPropertyChanged(r, w, "Topic", RefText(old), RefText(n));
    });
}

void CIrcSession::Impl::onAway(const IrcMessage& m) {
    const QString nick = m.nick();
    const QString folded = fold(nick);
    const bool away = !m.param(0).isEmpty();
    for (const RoomPtr& room : orderedRooms()) {
        auto it = room->members.find(folded);
        if (it == room->members.end() || it->away == away)
            continue;
        const std::int32_t before = memberBits(it.value());
        it->away = away;
        memberModesChanged(room, folded, nick, before);
    }
}

void CIrcSession::Impl::onChghost(const IrcMessage& m) {
    const QString identity = m.param(0) + QLatin1Char('@') + m.param(1);
    const QString folded = fold(m.nick());
    for (const RoomPtr& room : orderedRooms()) {
        auto it = room->members.find(folded);
        if (it != room->members.end())
            it->identity = identity;
    }
    if (isMe(m.nick())) {
        const QString old = myUser + QLatin1Char('@') + myHost;
        myUser = m.param(0);
        myHost = m.param(1);
        post([n = me, old, identity](CMsChatPr& c) {
            emit c.UserPropertyChanged(n.toStdString(), {}, "Identity", RefText(old),
                                       RefText(identity));
        });
    }
}

void CIrcSession::Impl::onProp(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(0));
    if (!room)
        return;
    const QString property = m.param(1).toUpper();
    const QString value = m.param(2);
    const QString who = m.nick();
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
    if (const RoomPtr room = trackedRoom(m.param(1)))
        room->topic = m.numeric() == RPL_TOPIC ? m.param(2) : QString();
}

void CIrcSession::Impl::onChannelModeIs(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(1));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    room->modes = 0;
    room->modeString.clear();
    room->maxMemberCount = 0;
    for (const IrcModeChange& change : IrcModes::ParseChanges(m.params.mid(2), isupport)) {
        if (!change.adding)
            continue;
        if (change.letter == QLatin1Char('k'))
            room->keyword = change.argument;
        else if (change.letter == QLatin1Char('l'))
            room->maxMemberCount = change.argument.toInt();
        else if (isupport.modeKind(change.letter) == IrcIsupport::ModeKind::NoArg) {
            room->modeString.append(change.letter);
            room->modes |= IrcModes::RoomBit(change.letter, ircx, isupport);
        }
    }
    post([r = CRoomObject(room), bag = roomBag(*room, false)](CMsChatPr& c) {
        emit c.RoomPropertiesReceived(r, bag);
    });
}

void CIrcSession::Impl::onPropList(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(1));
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
    const RoomPtr room = trackedRoom(m.param(1));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    if (room->propWaiting) {
        room->propWaiting = false;
        post([r = CRoomObject(room)](CMsChatPr& c) { emit c.RoomStateChanged(r, 2); });
    }
    post([r = CRoomObject(room), bag = roomBag(*room, true)](CMsChatPr& c) {
        emit c.RoomPropertiesReceived(r, bag);
    });
}

// ---- member listing -----------------------------------------------------------------------

void CIrcSession::Impl::onNames(const IrcMessage& m) {
    // "353 me = #r :names", or without the visibility symbol on old servers.
    const qsizetype roomIndex = isChannel(m.param(1)) ? 1 : 2;
    const RoomPtr room = trackedRoom(m.param(roomIndex));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    room->namesInProgress = true;
    const QStringList entries = m.param(roomIndex + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const auto split = IrcModes::SplitNamesEntry(entry, isupport, ircx);
        if (split.nickname.isEmpty())
            continue;
        const QString folded = fold(split.nickname);
        IrcMember& member = room->members[folded];
        member.nickname = split.nickname;
        member.symbols = split.symbols;
        if (!split.identity.isEmpty())
            member.identity = split.identity;
        room->pendingNames.append(member);
    }
}

void CIrcSession::Impl::onEndOfNames(const IrcMessage& m) {
    const RoomPtr room = trackedRoom(m.param(1));
    if (!room || room->phase != CIrcRoom::Phase::Inside)
        return;
    reportNames(room);
}

void CIrcSession::Impl::reportNames(const RoomPtr& room) {
    // The view takes the first row of a listing for the user: report the user first.
    QList<IrcMember> order;
    QSet<QString> seen;
    const QString self = fold(me);
    if (auto it = room->members.constFind(self); it != room->members.constEnd()) {
        order.append(it.value());
        seen.insert(self);
    }
    for (const IrcMember& pending : std::as_const(room->pendingNames)) {
        const QString folded = fold(pending.nickname);
        auto it = room->members.constFind(folded);
        if (it == room->members.constEnd() || seen.contains(folded))
            continue;
        seen.insert(folded);
        order.append(it.value());
    }
    room->pendingNames.clear();
    room->namesInProgress = false;
    room->firstNamesDone = true;
    const CRoomObject object(room);
    post([object](CMsChatPr& c) { emit c.MemberListBegin(object, 0); });
    for (const IrcMember& member : std::as_const(order)) {
        post([object, n = member.nickname.toStdString(), bag = memberBag(member)](CMsChatPr& c) {
            emit c.MemberJoined(object, n, bag);
        });
    }
    post([object](CMsChatPr& c) { emit c.MemberListEnd(object, 0); });
}

// ---- room listing -------------------------------------------------------------------------

void CIrcSession::Impl::onList(const IrcMessage& m) {
    // "322 me #r 2 :[+knt sesame] topic": some servers put the room's modes before the topic.
    static const QRegularExpression modesPrefix(
        QStringLiteral("^\\[\\+([A-Za-z]+)( [^\\]]*)?\\] ?"));
    QString topic = m.param(3);
    CItemBag bag = CItemBag::Make("Room");
    bag.SetItem("Name", CVariant::String(m.param(1).toStdString()));
    bag.SetItem("MemberCount", CVariant::Long(m.param(2).toInt()));
    std::int32_t modes = -1;
    if (const auto match = modesPrefix.match(topic); match.hasMatch()) {
        modes = 0;
        for (QChar letter : match.captured(1))
            modes |= IrcModes::RoomBit(letter, ircx, isupport);
        topic = topic.mid(match.capturedLength());
    }
    bag.SetItem("Topic", CVariant::String(topic.toStdString()));
    if (modes >= 0)
        bag.SetItem("Modes", CVariant::Long(modes));
    post([bag](CMsChatPr& c) { emit c.RoomPropertiesReceived(CRoomObject(), bag); });
}

void CIrcSession::Impl::onListx(const IrcMessage& m) {
    // "812 me #r <modes> <members> <limit> :<topic>"
    CItemBag bag = CItemBag::Make("Room");
    bag.SetItem("Name", CVariant::String(m.param(1).toStdString()));
    bag.SetItem("MemberCount", CVariant::Long(m.param(3).toInt()));
    bag.SetItem("Topic", CVariant::String(m.param(5).toStdString()));
    std::int32_t modes = 0;
    for (QChar letter : m.param(2))
        modes |= IrcModes::RoomBit(letter, true, isupport);
    bag.SetItem("Modes", CVariant::Long(modes));
    // Some servers put a creation time in the limit field: only a plausible limit is one.
    bool ok = false;
    const int limit = m.param(4).toInt(&ok);
    if (ok && limit >= 0 && limit < 100000)
        bag.SetItem("MaxMemberCount", CVariant::Long(limit));
    post([bag](CMsChatPr& c) { emit c.RoomPropertiesReceived(CRoomObject(), bag); });
}

// ---- who is -------------------------------------------------------------------------------

void CIrcSession::Impl::onWhoisReply(const IrcMessage& m) {
    const QString folded = fold(m.param(1));
    WhoisRequest* request = nullptr;
    for (WhoisRequest& r : whois) {
        if (r.folded == folded) {
            request = &r;
            break;
        }
    }
    if (!request) {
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
    const QString folded = fold(m.param(1));
    for (auto it = whois.begin(); it != whois.end(); ++it) {
        if (it->folded != folded)
            continue;
        WhoisRequest request = *it;
        whois.erase(it);
        const RoomPtr room = request.room.lock();
        if (request.failed || !room || room->removed || request.bag.HasItem("Identity") == 0)
            return;
        std::int32_t bits = 0;
        if (auto member = room->members.constFind(folded); member != room->members.constEnd())
            bits = memberBits(member.value());
        else
            bits = IrcModes::MemberBits({}, false, false, ignored.contains(folded));
        if (request.sysop)
            bits |= MemberMode::Sysop;
        if (request.away)
            bits |= MemberMode::Away;
        request.bag.SetItem("Modes", CVariant::Long(bits));
        post([r = CRoomObject(room), bag = request.bag](CMsChatPr& c) {
            emit c.MemberPropertiesReceived(r, bag);
        });
        return;
    }
}
