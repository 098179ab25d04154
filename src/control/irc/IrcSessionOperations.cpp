#include "chattypes/ChatModes.h"
#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcModes.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcSessionImpl.h"
#include "control/irc/IrcTextSplitter.h"
#include "control/irc/IrcWireText.h"

namespace {

// A server-specific line the shared builders do not cover: every middle parameter must be a
// valid wire parameter, or nothing is built.
QByteArray RawLine(const QString& command, const QStringList& middles, const QString& trailing = {},
                   bool withTrailing = false) {
    QByteArray line = command.toUtf8();
    for (const QString& middle : middles) {
        if (!IsValidWireParam(middle))
            return {};
        line += ' ' + middle.toUtf8();
    }
    if (withTrailing)
        line += " :" + StripLineBreaks(trailing).toUtf8();
    return line;
}

// A mask part from a query value: wildcards and separators cannot be written literally.
bool IsMaskValue(const QString& value) {
    return !value.isEmpty() && IsValidWireParam(value) && !value.contains(QLatin1Char(',')) &&
           !value.contains(QLatin1Char('*')) && !value.contains(QLatin1Char('?')) &&
           !value.contains(QLatin1Char('!')) && !value.contains(QLatin1Char('@'));
}

QString Truncated(const QString& text, int limit) {
    return limit > 0 && text.size() > limit ? text.left(limit) : text;
}

[[noreturn]] void Unsupported(const QString& what) {
    throw CDispatchException(
        ControlError::Unsupported,
        QStringLiteral("%1 is not supported on this server.").arg(what).toStdString());
}

} // namespace

// ---- control-level operations -------------------------------------------------------------

void CIrcSession::listRooms(const CItemBag& query) {
    if (!d->connection || d->connState < 2 || d->connState == 5)
        return;
    QString mask;
    if (!query.IsNull() && query.HasItem("Name"))
        mask = QString::fromStdString(query.Item("Name").Text());
    d->send(IrcLines::listLine(IsValidWireParam(mask) ? mask : QString()));
}

void CIrcSession::banUsers(const CItemBag& query, bool ban, const QString& reason, int minutes) {
    if (!d->connection || d->connState != 4)
        return;
    auto value = [&](const char* name) {
        return query.IsNull() ? QString() : QString::fromStdString(query.ItemOr(name).Text());
    };
    const QString nick = value("Nickname");
    const QString op = value("NicknameOp");
    const QString user = value("UserName");
    const QString ip = value("IPAddress");
    for (const QString& part : {nick, user, ip}) {
        if (!part.isEmpty() && !IsMaskValue(part)) {
            d->serverText(ServerTextKind::Error,
                          QStringLiteral("\"%1\" cannot be part of a ban mask.").arg(part));
            d->schedulePump();
            return;
        }
    }
    QString nickMask = nick.isEmpty() ? QStringLiteral("*") : nick;
    if (!nick.isEmpty()) {
        if (op == QLatin1String("StartsWith"))
            nickMask = nick + QLatin1Char('*');
        else if (op == QLatin1String("Contains"))
            nickMask = QLatin1Char('*') + nick + QLatin1Char('*');
        else if (op == QLatin1String("EndsWith"))
            nickMask = QLatin1Char('*') + nick;
    }
    const QString userHost = (user.isEmpty() ? QStringLiteral("*") : user) + QLatin1Char('@') +
                             (ip.isEmpty() ? QStringLiteral("*") : ip);
    const QString fullMask = nickMask + QLatin1Char('!') + userHost;
    const QString why = reason.isEmpty() ? QStringLiteral("Banned") : reason;
    QList<QByteArray> lines;
    const QString family = (d->serverVersion + QLatin1Char(' ') + d->isupport.ircd).toLower();
    const bool nickOnly = !nick.isEmpty() && user.isEmpty() && ip.isEmpty();
    if (d->ircx) {
        lines << (ban ? IrcLines::accessAddLine(QStringLiteral("$"), QStringLiteral("DENY"),
                                                fullMask + QStringLiteral("$*"), minutes, why)
                      : IrcLines::accessDeleteLine(QStringLiteral("$"), QStringLiteral("DENY"),
                                                   fullMask + QStringLiteral("$*")));
    } else if (family.contains(QLatin1String("ngircd"))) {
        lines << (ban ? RawLine(QStringLiteral("KLINE"),
                                {fullMask, QString::number(std::max(0, minutes) * 60)}, why, true)
                      : RawLine(QStringLiteral("KLINE"), {fullMask}));
    } else if (family.contains(QLatin1String("inspircd"))) {
        const QString duration = QString::number(std::max(0, minutes) * 60);
        const QString command = nickOnly                            ? QStringLiteral("QLINE")
                                : (!ip.isEmpty() && user.isEmpty()) ? QStringLiteral("ZLINE")
                                                                    : QStringLiteral("KLINE");
        const QString mask = command == QLatin1String("QLINE")   ? nickMask
                             : command == QLatin1String("ZLINE") ? ip
                                                                 : userHost;
        lines << (ban ? RawLine(command, {mask, duration}, why, true) : RawLine(command, {mask}));
    } else if (family.contains(QLatin1String("hybrid"))) {
        const QString time = QString::number(std::max(0, minutes));
        if (nickOnly)
            lines << (ban ? RawLine(QStringLiteral("RESV"), {nickMask}, why, true)
                          : RawLine(QStringLiteral("UNRESV"), {nickMask}));
        else if (!ip.isEmpty() && user.isEmpty())
            lines << (ban ? RawLine(QStringLiteral("DLINE"), {time, ip}, why, true)
                          : RawLine(QStringLiteral("UNDLINE"), {ip}));
        else
            lines << (ban ? RawLine(QStringLiteral("KLINE"), {time, userHost}, why, true)
                          : RawLine(QStringLiteral("UNKLINE"), {userHost}));
    } else if (family.contains(QLatin1String("2.11")) && !nickOnly) {
        lines << (ban ? RawLine(QStringLiteral("TKLINE"),
                                {QString::number(std::max(1, minutes) * 60), userHost}, why, true)
                      : RawLine(QStringLiteral("UNTKLINE"), {userHost}));
    }
    if (lines.isEmpty() || lines.first().isEmpty()) {
        d->serverText(ServerTextKind::Error,
                      QStringLiteral("Banning users is not supported on this server."));
        d->schedulePump();
        return;
    }
    for (const QByteArray& line : lines)
        d->send(line);
}

void CIrcSession::changeNickname(const QString& nickname) {
    if (!d->connection || d->connState < 3 || d->connState == 5)
        return;
    if (!IsValidNickname(nickname, d->isupport.chanTypes)) {
        d->serverText(ServerTextKind::Error,
                      QStringLiteral("\"%1\" cannot be used as a nickname.").arg(nickname));
        d->schedulePump();
        return;
    }
    d->send(IrcLines::nickLine(nickname));
}

void CIrcSession::setAway(bool away, const QString& text) {
    if (!d->connection || d->connState != 4)
        return;
    QString reason = StripLineBreaks(text).trimmed();
    if (away && reason.isEmpty())
        reason = QStringLiteral("Away");
    d->send(IrcLines::awayLine(away ? Truncated(reason, d->isupport.awayLen) : QString()));
}

void CIrcSession::sendPrivateMessage(std::int32_t type, const QString& text,
                                     const QStringList& nicknames) {
    if (!d->connection || d->connState != 4)
        return;
    for (const QString& nick : nicknames) {
        if (!IsValidNickname(nick, d->isupport.chanTypes)) {
            d->serverText(ServerTextKind::Error,
                          QStringLiteral("\"%1\" is not a nickname; nothing was sent.").arg(nick));
            d->schedulePump();
            return;
        }
    }
    for (const QString& nick : nicknames) {
        const QString folded = d->fold(nick);
        // A whisper goes to the room both of us are in, when there is one.
        Impl::RoomPtr shared;
        for (const Impl::RoomPtr& room : d->orderedRooms()) {
            if (room->phase == CIrcRoom::Phase::Inside && room->members.contains(folded)) {
                shared = room;
                break;
            }
        }
        if (type == MessageType::Say && shared && d->ircx) {
            const int budget = MaxMessageTextBytes(
                QStringLiteral("WHISPER"), shared->name + QLatin1Char(' ') + nick, d->me, d->myUser,
                d->myHost, 0, d->registration->maxMessageBytes());
            for (const QString& piece : SplitMessageText(text, budget))
                d->send(IrcLines::whisperLine(shared->name, nick, piece));
            continue;
        }
        QMap<QString, QString> tags;
        if (type == MessageType::Say && shared && d->registration &&
            d->registration->capEnabled(QStringLiteral("message-tags")))
            tags.insert(QString::fromLatin1(IrcLines::channelContextTag), shared->name);
        d->sendMessageLines(type, nick, text, tags);
    }
}

// ---- room-level operations ----------------------------------------------------------------

void CIrcSession::enterRoom(CIrcRoom& room, const QString& name, const QString& key) {
    const Impl::RoomPtr self = room.shared_from_this();
    auto refuse = [&](int code, const QString& text) {
        room.name = name;
        d->roomError(self, code, text);
        d->post([o = CRoomObject(self)](CMsChatPr& c) { emit c.RoomStateChanged(o, 0); });
        d->schedulePump();
    };
    if (room.phase != CIrcRoom::Phase::Idle) {
        refuse(ERR_USERONCHANNEL, QStringLiteral("Already in the room."));
        return;
    }
    if (!d->connection || d->connState != 4) {
        refuse(ControlError::NotConnected, QStringLiteral("Not logged on to a server."));
        return;
    }
    if (!IsValidRoomName(name, d->isupport.chanTypes, d->ircx, d->isupport.channelLen)) {
        refuse(ControlError::InvalidParameter,
               QStringLiteral("\"%1\" cannot be used as a room name.").arg(name));
        return;
    }
    if (!key.isEmpty() && (!IsValidRoomKey(key) || key.contains(QLatin1Char(',')))) {
        refuse(ControlError::InvalidParameter,
               QStringLiteral("A room key cannot hold spaces, commas or line breaks."));
        return;
    }
    if (d->trackedRoom(name)) {
        refuse(ERR_USERONCHANNEL, QStringLiteral("Already in the room."));
        return;
    }
    room.name = name;
    room.requestedKey = key;
    room.phase = CIrcRoom::Phase::Joining;
    room.serial = ++d->roomSerial;
    d->rooms.insert(d->fold(name), self);
    d->send(IrcLines::joinLine(name, key));
}

void CIrcSession::leaveRoom(CIrcRoom& room) {
    if (room.phase == CIrcRoom::Phase::Idle || !d->connection)
        return;
    d->send(IrcLines::partLine(room.name));
}

void CIrcSession::removeRoom(CIrcRoom& room) {
    room.removed = true;
    if (room.phase == CIrcRoom::Phase::Idle)
        return;
    if (d->connection)
        d->send(IrcLines::partLine(room.name));
    d->rooms.remove(d->fold(room.name));
    room.ClearMembership();
}

namespace {

bool InsideOrReport(CIrcSession::Impl& d, CIrcRoom& room) {
    if (room.phase == CIrcRoom::Phase::Inside && d.connection)
        return true;
    d.roomError(room.shared_from_this(), ControlError::NotConnected,
                QStringLiteral("You are not in this room."));
    d.schedulePump();
    return false;
}

bool NicknameOrReport(CIrcSession::Impl& d, CIrcRoom& room, const QString& nick) {
    if (IsValidNickname(nick, d.isupport.chanTypes))
        return true;
    d.roomError(room.shared_from_this(), ControlError::InvalidParameter,
                QStringLiteral("\"%1\" is not a nickname.").arg(nick));
    d.schedulePump();
    return false;
}

} // namespace

void CIrcSession::sendRoomMessage(CIrcRoom& room, std::int32_t type, const QString& text) {
    if (!InsideOrReport(*d, room))
        return;
    // Whispers need recipients (SendPrivateMessage); inform is only ever received.
    std::int32_t wireType = type & ~MessageType::Whisper;
    if (wireType & MessageType::Inform)
        wireType = (wireType & ~MessageType::Inform) | MessageType::Notice;
    d->sendMessageLines(wireType, room.name, text);
}

void CIrcSession::inviteUser(CIrcRoom& room, const QString& nickname) {
    if (!InsideOrReport(*d, room) || !NicknameOrReport(*d, room, nickname))
        return;
    d->nickOps.insert(d->fold(nickname), room.shared_from_this());
    d->send(IrcLines::inviteLine(nickname, room.name));
}

void CIrcSession::queryMemberProperty(CIrcRoom& room, const QString&, const QString& nickname) {
    if (!InsideOrReport(*d, room) || !NicknameOrReport(*d, room, nickname))
        return;
    Impl::WhoisRequest request;
    request.folded = d->fold(nickname);
    request.room = room.shared_from_this();
    request.bag = CItemBag::Make("Member");
    d->whois.push_back(request);
    d->nickOps.insert(request.folded, room.shared_from_this());
    d->send(IrcLines::whoisLine(nickname));
}

void CIrcSession::changeMemberProperty(CIrcRoom& room, const QString& property, std::int32_t value,
                                       const QString& nickname) {
    if (property != QLatin1String("Modes"))
        Unsupported(QStringLiteral("The member property \"%1\"").arg(property));
    if (!InsideOrReport(*d, room) || !NicknameOrReport(*d, room, nickname))
        return;
    const Impl::RoomPtr self = room.shared_from_this();
    const QString folded = d->fold(nickname);
    const auto memberIt = room.members.constFind(folded);
    if (memberIt == room.members.constEnd()) {
        d->roomError(self, ERR_USERNOTINCHANNEL,
                     QStringLiteral("%1 is not in the room.").arg(nickname));
        d->schedulePump();
        return;
    }
    const IrcMember member = memberIt.value();
    if (value & (MemberMode::Ignored | MemberMode::NotIgnored)) {
        // Ignoring is kept here: that member's messages are dropped before any event.
        const std::int32_t before = d->memberBits(member);
        const bool ignore = value & MemberMode::Ignored;
        if (ignore)
            d->ignored.insert(folded);
        else
            d->ignored.remove(folded);
        if (d->isupport.silence > 0)
            d->send(IrcLines::silenceLine((ignore ? QStringLiteral("+") : QStringLiteral("-")) +
                                          member.nickname + QStringLiteral("!*@*")));
        d->memberModesChanged(self, folded, d->me, before);
        d->schedulePump();
    }
    if (value & (MemberMode::Away | MemberMode::Back)) {
        if (!d->isMe(nickname))
            Unsupported(QStringLiteral("Marking another member away"));
        setAway(value & MemberMode::Away, QStringLiteral("Away"));
    }
    if (value & (MemberMode::Authorized | MemberMode::NotAuthorized | MemberMode::Sysop))
        Unsupported(QStringLiteral("Changing this member mode"));

    struct Change {
        bool adding;
        QChar letter;
    };
    QList<Change> changes;
    auto holds = [&](QChar letter) {
        return member.symbols.contains(d->isupport.prefixForMode(letter));
    };
    auto hasMode = [&](QChar letter) { return d->isupport.prefixModes.contains(letter); };
    const QChar ownerLetter = QLatin1Char('q');
    if ((value & MemberMode::Owner) && hasMode(ownerLetter) && !holds(ownerLetter))
        changes.append({true, ownerLetter});
    if ((value & MemberMode::Host) && !holds(QLatin1Char('o')))
        changes.append({true, QLatin1Char('o')});
    if (value & MemberMode::Participant) {
        for (QChar letter :
             {QLatin1Char('q'), QLatin1Char('a'), QLatin1Char('o'), QLatin1Char('h')}) {
            if (hasMode(letter) && holds(letter))
                changes.append({false, letter});
        }
    }
    if ((value & MemberMode::Voice) && !holds(QLatin1Char('v')))
        changes.append({true, QLatin1Char('v')});
    if ((value & MemberMode::NoVoice) && holds(QLatin1Char('v')))
        changes.append({false, QLatin1Char('v')});
    d->lastModeRoom = self;
    const int perLine = std::max(1, d->isupport.modes);
    for (qsizetype start = 0; start < changes.size(); start += perLine) {
        QString modes;
        QStringList args;
        std::optional<bool> sign;
        for (qsizetype i = start; i < std::min(changes.size(), start + perLine); ++i) {
            if (sign != changes.at(i).adding) {
                sign = changes.at(i).adding;
                modes += *sign ? QLatin1Char('+') : QLatin1Char('-');
            }
            modes += changes.at(i).letter;
            args << member.nickname;
        }
        d->send(IrcLines::modeLine(room.name, modes, args));
    }
}

void CIrcSession::banMembers(CIrcRoom& room, const CItemBag& query, bool ban) {
    if (!InsideOrReport(*d, room))
        return;
    const QString nick =
        query.IsNull() ? QString() : QString::fromStdString(query.ItemOr("Nickname").Text());
    if (!IsMaskValue(nick)) {
        d->roomError(room.shared_from_this(), ControlError::InvalidParameter,
                     QStringLiteral("\"%1\" cannot be banned by name.").arg(nick));
        d->schedulePump();
        return;
    }
    QString mask = nick + QStringLiteral("!*@*");
    if (const auto it = room.members.constFind(d->fold(nick));
        it != room.members.constEnd() && it->identity.contains(QLatin1Char('@')))
        mask = QStringLiteral("*!*@") + it->identity.section(QLatin1Char('@'), 1);
    d->lastModeRoom = room.shared_from_this();
    if (d->ircx)
        d->send(ban ? IrcLines::accessAddLine(room.name, QStringLiteral("DENY"), mask)
                    : IrcLines::accessDeleteLine(room.name, QStringLiteral("DENY"), mask));
    else
        d->send(IrcLines::modeLine(room.name, ban ? QStringLiteral("+b") : QStringLiteral("-b"),
                                   {mask}));
}

void CIrcSession::kickMember(CIrcRoom& room, const QString& nickname, const QString& reason) {
    if (!InsideOrReport(*d, room) || !NicknameOrReport(*d, room, nickname))
        return;
    d->nickOps.insert(d->fold(nickname), room.shared_from_this());
    d->send(IrcLines::kickLine(room.name, nickname, Truncated(reason, d->isupport.kickLen)));
}

void CIrcSession::changeRoomProperty(CIrcRoom& room, const QString& property,
                                     const CVariant& value) {
    static const QStringList ircxOnly = {QStringLiteral("OnJoin"), QStringLiteral("OnPart"),
                                         QStringLiteral("OwnerKey"), QStringLiteral("HostKey"),
                                         QStringLiteral("Language")};
    const bool known = ircxOnly.contains(property) || property == QLatin1String("Modes") ||
                       property == QLatin1String("Topic") || property == QLatin1String("Keyword") ||
                       property == QLatin1String("MaxMemberCount");
    if (!known || (ircxOnly.contains(property) && !d->ircx))
        Unsupported(QStringLiteral("The room property \"%1\"").arg(property));
    if (!InsideOrReport(*d, room))
        return;
    const Impl::RoomPtr self = room.shared_from_this();
    const QString text = QString::fromStdString(value.Text());
    d->lastModeRoom = self;
    if (property == QLatin1String("Modes")) {
        const QString diff =
            IrcModes::RoomModeDiff(room.modes, value.ToLong(), d->ircx, d->isupport);
        if (!diff.isEmpty())
            d->send(IrcLines::modeLine(room.name, diff));
    } else if (property == QLatin1String("Topic")) {
        d->send(IrcLines::topicLine(room.name, Truncated(text, d->isupport.topicLen)));
    } else if (property == QLatin1String("Keyword")) {
        if (text.isEmpty()) {
            d->send(
                IrcLines::modeLine(room.name, QStringLiteral("-k"),
                                   {room.keyword.isEmpty() ? QStringLiteral("*") : room.keyword}));
        } else if (!IsValidRoomKey(text) || text.contains(QLatin1Char(','))) {
            d->roomError(self, ControlError::InvalidParameter,
                         QStringLiteral("A room key cannot hold spaces, commas or line breaks."));
            d->schedulePump();
        } else {
            d->send(IrcLines::modeLine(room.name, QStringLiteral("+k"), {text}));
        }
    } else if (property == QLatin1String("MaxMemberCount")) {
        const std::int32_t limit = value.ToLong();
        d->send(limit > 0
                    ? IrcLines::modeLine(room.name, QStringLiteral("+l"), {QString::number(limit)})
                    : IrcLines::modeLine(room.name, QStringLiteral("-l")));
    } else {
        // The builder escapes line breaks so a multi-line greeting stays one parameter.
        d->send(IrcLines::propSetLine(room.name, property.toUpper(), text));
    }
}

CItemBag CIrcSession::roomPropertyBag(const CIrcRoom& room, const QString& property) const {
    static const QStringList always = {QStringLiteral("Name"), QStringLiteral("Topic"),
                                       QStringLiteral("Modes"), QStringLiteral("MaxMemberCount"),
                                       QStringLiteral("Keyword")};
    static const QStringList ircxOnly = {QStringLiteral("Language"), QStringLiteral("OnJoin"),
                                         QStringLiteral("OnPart")};
    if (!always.contains(property) && !(d->ircx && ircxOnly.contains(property)))
        Unsupported(QStringLiteral("The room property \"%1\"").arg(property));
    return d->roomBag(room, true);
}
