/*
 * Turns control requests into IRC lines. Each operation first checks the connection state held by
 * the lifecycle object and its arguments against the limits the server advertised, then builds
 * lines with the shared builders or with RawLine and sends them through the link. Failures become
 * server text or room errors, each followed by a pump request so the report is delivered. Some
 * operations record context for later replies: the room tied to a nickname operation, the room of
 * the last mode change, pending who-is queries in order, and the query of the last listing.
 */
#include "control/irc/IrcOperations.h"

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
    // Returns an empty array as soon as any middle is not a valid wire parameter; banUsers treats
    // an empty first line as "not supported". Example: ("KLINE", {"*!*@h", "600"}, "spam", true)
    // gives "KLINE *!*@h 600 :spam".
    QByteArray line = command.toUtf8();
    for (const QString& middle : middles) {
        if (!IsValidWireParam(middle))
            return {};
        line += ' ' + middle.toUtf8();
    }
    // Stripping line breaks keeps a reason from ending the line early. With withTrailing set, an
    // empty trailing still adds " :".
    if (withTrailing)
        line += " :" + StripLineBreaks(trailing).toUtf8();
    return line;
}

// A mask part from a query value: wildcards and separators cannot be written literally.
bool IsMaskValue(const QString& value) {
    // Rejects empty values, so a room ban without a nickname fails. '!' and '@' separate the parts
    // of a mask, ',' separates list items, and '*' and '?' are wildcards. Example: "bob" passes
    // and "b*b" fails.
    return !value.isEmpty() && IsValidWireParam(value) && !value.contains(QLatin1Char(',')) &&
           !value.contains(QLatin1Char('*')) && !value.contains(QLatin1Char('?')) &&
           !value.contains(QLatin1Char('!')) && !value.contains(QLatin1Char('@'));
}

// A LISTX query always carries a limit; this one still lets a big network list every room.
constexpr int kListxLimit = 100000;

// A value with the wildcards its query operation asks for; empty stays empty.
QString WithOperation(const QString& value, const QString& op) {
    // Example: "adm" with "StartsWith" gives "adm*" and with "Contains" gives "*adm*". Any other
    // operation, including an empty one, keeps the value as an exact match. An empty value stays
    // empty so serverBanLines can still put "*" in its place.
    if (value.isEmpty())
        return value;
    if (op == QLatin1String("StartsWith"))
        return value + QLatin1Char('*');
    if (op == QLatin1String("Contains"))
        return QLatin1Char('*') + value + QLatin1Char('*');
    if (op == QLatin1String("EndsWith"))
        return QLatin1Char('*') + value;
    return value;
}

QString Truncated(const QString& text, int limit) {
    // A limit of 0 or less means the server gave no length, and the text is kept whole. The cut
    // counts QString units, not bytes.
    return limit > 0 && text.size() > limit ? text.left(limit) : text;
}

[[noreturn]] void Unsupported(const QString& what) {
    // Callers such as changeMemberProperty can throw this after they have already sent lines for
    // earlier bits.
    throw CDispatchException(
        ControlError::Unsupported,
        QStringLiteral("%1 is not supported on this server.").arg(what).toStdString());
}

} // namespace

// Keeps references only, so the session, lifecycle and room model must outlive this object.
IrcOperations::IrcOperations(CIrcSession::Impl& owner, IrcLifecycle& connection,
                             IrcRoomModel& rooms)
    : session(owner), link(connection), model(rooms) {}

void IrcOperations::reportError(int kind, const QString& text) {
    // The pump request after the text is what delivers the report.
    session.serverText(kind, text);
    session.schedulePump();
}

// ---- control-level operations -------------------------------------------------------------

void IrcOperations::listRooms(const CItemBag& query) {
    // Does nothing quietly unless connected and not disconnecting. The "<" test relies on the
    // order of the ConnectionState values.
    if (!link.hasConnection() || link.state() < ConnectionState::Connected ||
        link.state() == ConnectionState::Disconnecting)
        return;
    // The stored query is what listingQuery hands to the reply handling, which drops rows that do
    // not pass it.
    listing = IrcListing::QueryFromBag(query);
    link.send(model.ircx() ? IrcListing::ListxLine(listing, kListxLimit)
                           : IrcListing::ListLine(listing, model.isupport().elist));
}

QList<QByteArray> IrcOperations::serverBanLines(const QString& nick, const QString& op,
                                                const QString& user, const QString& ip, bool ban,
                                                const QString& why, int minutes) const {
    // Builds the nickname part the way WithOperation does, except that an empty nickname becomes
    // "*". Example: "bob" with "EndsWith" gives "*bob".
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
    QList<QByteArray> lines;
    // Both the version reply and the ISUPPORT server name are searched by substring, lowercased.
    // The branches below are tried in order and the first match wins, so IRCX beats any name
    // match.
    const QString family =
        (session.serverVersion() + QLatin1Char(' ') + model.isupport().ircd).toLower();
    // Only a nickname was given. Several families then ban by nickname reservation instead of a
    // user@host mask.
    const bool nickOnly = !nick.isEmpty() && user.isEmpty() && ip.isEmpty();
    if (model.ircx()) {
        // On IRCX the server-wide "$" access list gets a DENY entry, with "$*" appended to the
        // full mask.
        lines << (ban ? IrcLines::accessAddLine(QStringLiteral("$"), QStringLiteral("DENY"),
                                                fullMask + QStringLiteral("$*"), minutes, why)
                      : IrcLines::accessDeleteLine(QStringLiteral("$"), QStringLiteral("DENY"),
                                                   fullMask + QStringLiteral("$*")));
    } else if (family.contains(QLatin1String("ngircd"))) {
        // Durations are sent in seconds, computed in 64 bits so large minute counts cannot
        // overflow. Negative minutes become 0. Example: 30 minutes gives "1800".
        lines << (ban ? RawLine(QStringLiteral("KLINE"),
                                {fullMask, QString::number(qint64(std::max(0, minutes)) * 60)}, why,
                                true)
                      : RawLine(QStringLiteral("KLINE"), {fullMask}));
    } else if (family.contains(QLatin1String("inspircd"))) {
        const QString duration = QString::number(qint64(std::max(0, minutes)) * 60);
        // Example: nickname only gives QLINE on the nick mask, an IP without a user name gives
        // ZLINE on the bare IP, and anything else gives KLINE on user@host, dropping the nickname.
        const QString command = nickOnly                            ? QStringLiteral("QLINE")
                                : (!ip.isEmpty() && user.isEmpty()) ? QStringLiteral("ZLINE")
                                                                    : QStringLiteral("KLINE");
        const QString mask = command == QLatin1String("QLINE")   ? nickMask
                             : command == QLatin1String("ZLINE") ? ip
                                                                 : userHost;
        lines << (ban ? RawLine(command, {mask, duration}, why, true) : RawLine(command, {mask}));
    } else if (family.contains(QLatin1String("hybrid"))) {
        // This family takes the time in minutes, placed before the mask, and has separate UN-
        // commands for removal.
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
        // Here at least one minute is sent: 0 becomes "60". A nickname-only ban builds no line.
        lines << (ban ? RawLine(QStringLiteral("TKLINE"),
                                {QString::number(qint64(std::max(1, minutes)) * 60), userHost}, why,
                                true)
                      : RawLine(QStringLiteral("UNTKLINE"), {userHost}));
    }
    // Empty when no family matched; banUsers reports that as unsupported.
    return lines;
}

void IrcOperations::banUsers(const CItemBag& query, bool ban, const QString& reason, int minutes) {
    // Server bans are only sent once fully logged on.
    if (!link.hasConnection() || link.state() != ConnectionState::LoggedOn)
        return;
    auto value = [&](const char* name) {
        // A null query reads as all-empty values, which is then reported below as a ban with
        // nothing to match.
        return query.IsNull() ? QString() : QString::fromStdString(query.ItemOr(name).Text());
    };
    const QString nick = value("Nickname");
    const QString user = value("UserName");
    const QString ip = value("IPAddress");
    if (nick.isEmpty() && user.isEmpty() && ip.isEmpty()) {
        // Nothing to match would make the mask match everyone, the user included.
        reportError(ServerTextKind::Error,
                    QStringLiteral("A ban needs a nickname, a user name or an IP address."));
        return;
    }
    // Each raw value is checked before WithOperation adds wildcards, so the user cannot write
    // wildcards or separators into the mask.
    for (const QString& part : {nick, user, ip}) {
        if (!part.isEmpty() && !IsMaskValue(part)) {
            reportError(ServerTextKind::Error,
                        QStringLiteral("\"%1\" cannot be part of a ban mask.").arg(part));
            return;
        }
    }
    // The nickname goes in raw with its operation, because serverBanLines builds its mask itself.
    // User name and IP get their wildcards here.
    const QString why = reason.isEmpty() ? QStringLiteral("Banned") : reason;
    // Every value takes its query operation into the mask, as the nickname does there.
    const QList<QByteArray> lines =
        serverBanLines(nick, value("NicknameOp"), WithOperation(user, value("UserNameOp")),
                       WithOperation(ip, value("IPAddressOp")), ban, why, minutes);
    // An empty list means an unknown server family. An empty first line means RawLine refused a
    // parameter. Both give the same message.
    if (lines.isEmpty() || lines.first().isEmpty()) {
        reportError(ServerTextKind::Error,
                    QStringLiteral("Banning users is not supported on this server."));
        return;
    }
    for (const QByteArray& line : lines)
        link.send(line);
}

void IrcOperations::changeNickname(const QString& nickname) {
    // Allowed from LoggingOn on, so a nickname can also be changed during logon.
    if (!link.hasConnection() || link.state() < ConnectionState::LoggingOn ||
        link.state() == ConnectionState::Disconnecting)
        return;
    if (!IsValidNickname(nickname, model.isupport().chanTypes)) {
        reportError(ServerTextKind::Error,
                    QStringLiteral("\"%1\" cannot be used as a nickname.").arg(nickname));
        return;
    }
    link.send(IrcLines::nickLine(nickname));
}

void IrcOperations::setAway(bool away, const QString& text) {
    if (!link.hasConnection() || link.state() != ConnectionState::LoggedOn)
        return;
    // Going away with no text sends "Away". Coming back sends an empty text whatever was given.
    QString reason = StripLineBreaks(text).trimmed();
    if (away && reason.isEmpty())
        reason = QStringLiteral("Away");
    link.send(IrcLines::awayLine(away ? Truncated(reason, model.isupport().awayLen) : QString()));
}

void IrcOperations::sendPrivateMessage(std::int32_t type, const QString& text,
                                       const QStringList& nicknames) {
    if (!link.hasConnection() || link.state() != ConnectionState::LoggedOn)
        return;
    // Every nickname is checked before anything is sent, so one bad name sends to no one.
    for (const QString& nick : nicknames) {
        if (!IsValidNickname(nick, model.isupport().chanTypes)) {
            reportError(ServerTextKind::Error,
                        QStringLiteral("\"%1\" is not a nickname; nothing was sent.").arg(nick));
            return;
        }
    }
    for (const QString& nick : nicknames) {
        const QString folded = model.fold(nick);
        // A whisper goes to the room both of us are in, when there is one.
        RoomPtr shared;
        // The first room in the model's order where we are inside and the recipient is a member.
        for (const RoomPtr& room : model.orderedRooms()) {
            if (room->phase == CIrcRoom::Phase::Inside && room->members.contains(folded)) {
                shared = room;
                break;
            }
        }
        // On IRCX a Say to someone sharing a room goes out as a WHISPER in that room. The byte
        // budget subtracts this line's prefix from the registration's maximum message size.
        if (type == MessageType::Say && shared && model.ircx()) {
            const int budget = SendableTextBytes(
                QStringLiteral("WHISPER"), shared->name + QLatin1Char(' ') + nick, model.me(),
                session.myUser(), session.myHost(), 0, link.registration()->maxMessageBytes());
            // A budget of 0 means the prefix alone fills the line. Recipients after this one are
            // then skipped too.
            if (budget == 0) {
                reportError(ServerTextKind::Error, QString::fromLatin1(kNoRoomForText));
                return;
            }
            for (const QString& piece : SplitMessageText(text, budget))
                link.send(IrcLines::whisperLine(shared->name, nick, piece));
            continue;
        }
        // Other cases are sent as normal messages. When message-tags is enabled, a Say to someone
        // in a shared room carries that room as a context tag.
        QMap<QString, QString> tags;
        if (type == MessageType::Say && shared && link.capEnabled(QStringLiteral("message-tags")))
            tags.insert(QString::fromLatin1(IrcLines::channelContextTag), shared->name);
        // A false result only counts as an error when the text had something to send, so empty
        // text passes silently. An error stops the remaining recipients.
        if (!session.sendMessageLines(type, nick, text, tags) && HasSendableText(text)) {
            reportError(ServerTextKind::Error, QString::fromLatin1(kNoRoomForText));
            return;
        }
    }
}

// ---- room-level operations ----------------------------------------------------------------

void IrcOperations::enterRoom(CIrcRoom& room, const QString& name, const QString& key) {
    const RoomPtr self = room.shared_from_this();
    // Setting the name first lets the error and the state report of 0 name the room that was asked
    // for, even though it was never tracked.
    auto refuse = [&](int code, const QString& text) {
        room.name = name;
        session.roomError(self, code, text);
        session.roomStateChanged(self, 0);
        session.schedulePump();
    };
    // Checks run in order: room phase, connection, name, key, and a room already tracked under
    // that name.
    if (room.phase != CIrcRoom::Phase::Idle) {
        refuse(ERR_USERONCHANNEL, QStringLiteral("Already in the room."));
        return;
    }
    if (!link.hasConnection() || link.state() != ConnectionState::LoggedOn) {
        refuse(ControlError::NotConnected, QStringLiteral("Not logged on to a server."));
        return;
    }
    const IrcIsupport& isupport = model.isupport();
    if (!IsValidRoomName(name, isupport.chanTypes, model.ircx(), isupport.channelLen)) {
        refuse(ControlError::InvalidParameter,
               QStringLiteral("\"%1\" cannot be used as a room name.").arg(name));
        return;
    }
    if (!key.isEmpty() && (!IsValidRoomKey(key) || key.contains(QLatin1Char(',')))) {
        refuse(ControlError::InvalidParameter,
               QStringLiteral("A room key cannot hold spaces, commas or line breaks."));
        return;
    }
    if (model.trackedRoom(name)) {
        refuse(ERR_USERONCHANNEL, QStringLiteral("Already in the room."));
        return;
    }
    // The key is stored and the room tracked before JOIN goes out, so replies to the join can find
    // the room.
    room.requestedKey = key;
    model.track(self, name);
    link.send(IrcLines::joinLine(name, key));
}

void IrcOperations::leaveRoom(CIrcRoom& room, const QString& reason) {
    // Only sends PART. The room's phase and tracking are left for the reply handling.
    if (room.phase == CIrcRoom::Phase::Idle || !link.hasConnection())
        return;
    link.send(IrcLines::partLine(room.name, reason));
}

void IrcOperations::removeRoom(CIrcRoom& room) {
    // Removal is recorded even for an idle room. A room in any other phase is parted when a link
    // exists and is forgotten by the model at once.
    room.removed = true;
    if (room.phase == CIrcRoom::Phase::Idle)
        return;
    if (link.hasConnection())
        link.send(IrcLines::partLine(room.name));
    model.forget(room.shared_from_this());
}

bool IrcOperations::insideOrReport(CIrcRoom& room) {
    // Being inside without a connection, or connected but not inside, both report NotConnected.
    if (room.phase == CIrcRoom::Phase::Inside && link.hasConnection())
        return true;
    session.roomError(room.shared_from_this(), ControlError::NotConnected,
                      QStringLiteral("You are not in this room."));
    session.schedulePump();
    return false;
}

bool IrcOperations::nicknameOrReport(CIrcRoom& room, const QString& nick) {
    if (IsValidNickname(nick, model.isupport().chanTypes))
        return true;
    session.roomError(room.shared_from_this(), ControlError::InvalidParameter,
                      QStringLiteral("\"%1\" is not a nickname.").arg(nick));
    session.schedulePump();
    return false;
}

void IrcOperations::sendRoomMessage(CIrcRoom& room, std::int32_t type, const QString& text) {
    if (!insideOrReport(room))
        return;
    // Whispers need recipients (SendPrivateMessage); inform is only ever received.
    std::int32_t wireType = type & ~MessageType::Whisper;
    if (wireType & MessageType::Inform)
        wireType = (wireType & ~MessageType::Inform) | MessageType::Notice;
    if (!session.sendMessageLines(wireType, room.name, text) && HasSendableText(text)) {
        session.roomError(room.shared_from_this(), ControlError::InvalidParameter,
                          QString::fromLatin1(kNoRoomForText));
        session.schedulePump();
    }
}

void IrcOperations::inviteUser(CIrcRoom& room, const QString& nickname) {
    if (!insideOrReport(room) || !nicknameOrReport(room, nickname))
        return;
    // Lets a later reply or error about this nickname find this room. A newer operation on the
    // same nickname replaces the entry.
    nickOps.insert(model.fold(nickname), room.shared_from_this());
    link.send(IrcLines::inviteLine(nickname, room.name));
}

void IrcOperations::queryMemberProperty(CIrcRoom& room, const QString& nickname) {
    if (!insideOrReport(room) || !nicknameOrReport(room, nickname))
        return;
    WhoisRequest request;
    request.folded = model.fold(nickname);
    request.room = room.shared_from_this();
    request.bag = CItemBag::Make("Member");
    // Requests wait in the deque in order. whoisFor and takeWhois match the oldest request for a
    // nickname, so repeated queries are answered first in, first out.
    whois.push_back(request);
    nickOps.insert(request.folded, room.shared_from_this());
    link.send(IrcLines::whoisLine(nickname));
}

void IrcOperations::changeMemberProperty(CIrcRoom& room, const QString& property,
                                         std::int32_t value, const QString& nickname) {
    // An unknown property throws before the room or connection is checked.
    if (property != QLatin1String("Modes"))
        Unsupported(QStringLiteral("The member property \"%1\"").arg(property));
    if (!insideOrReport(room) || !nicknameOrReport(room, nickname))
        return;
    const RoomPtr self = room.shared_from_this();
    const auto memberIt = room.members.constFind(model.fold(nickname));
    if (memberIt == room.members.constEnd()) {
        session.roomError(self, ERR_USERNOTINCHANNEL,
                          QStringLiteral("%1 is not in the room.").arg(nickname));
        session.schedulePump();
        return;
    }
    // A copy, because the ignore step below changes the model.
    const IrcMember member = memberIt.value();
    if (value & (MemberMode::Ignored | MemberMode::NotIgnored)) {
        // Ignoring is kept here: that member's messages are dropped before any event.
        const bool ignore = value & MemberMode::Ignored;
        // Ignoring lives in the model. SILENCE with nick!*@* is sent only when the server
        // advertises a SILENCE list length above 0.
        const auto changed = model.setIgnored(self, nickname, ignore, model.me());
        if (model.isupport().silence > 0)
            link.send(IrcLines::silenceLine((ignore ? QStringLiteral("+") : QStringLiteral("-")) +
                                            member.nickname + QStringLiteral("!*@*")));
        session.report(changed);
        session.schedulePump();
    }
    if (value & (MemberMode::Away | MemberMode::Back)) {
        // Only your own away state can change, through setAway with the text "Away".
        if (!model.isMe(nickname))
            Unsupported(QStringLiteral("Marking another member away"));
        setAway(value & MemberMode::Away, QStringLiteral("Away"));
    }
    // This can throw after ignore or away lines were already sent for the same value.
    if (value & (MemberMode::Authorized | MemberMode::NotAuthorized | MemberMode::Sysop))
        Unsupported(QStringLiteral("Changing this member mode"));
    lastModeRoom = self;
    // The letters are grouped at most ISUPPORT MODES to a line, and each line repeats the nickname
    // once per letter. lastModeRoom lets a mode error find this room.
    const auto changes = IrcModes::MemberModeChanges(member.symbols, value, model.isupport());
    for (const QStringList& words :
         IrcModes::MemberModeLines(changes, member.nickname, model.isupport().modes))
        link.send(IrcLines::modeLine(room.name, words.first(), words.mid(1)));
}

void IrcOperations::banMembers(CIrcRoom& room, const CItemBag& query, bool ban) {
    if (!insideOrReport(room))
        return;
    const QString nick =
        query.IsNull() ? QString() : QString::fromStdString(query.ItemOr("Nickname").Text());
    if (!IsMaskValue(nick)) {
        session.roomError(room.shared_from_this(), ControlError::InvalidParameter,
                          QStringLiteral("\"%1\" cannot be banned by name.").arg(nick));
        session.schedulePump();
        return;
    }
    QString mask = nick + QStringLiteral("!*@*");
    if (const auto it = room.members.constFind(model.fold(nick));
        it != room.members.constEnd() && it->identity.contains(QLatin1Char('@')))
        mask = QStringLiteral("*!*@") + it->identity.section(QLatin1Char('@'), 1);
    lastModeRoom = room.shared_from_this();
    // IRCX rooms use a DENY access entry, and other servers use +b or -b.
    if (model.ircx())
        link.send(ban ? IrcLines::accessAddLine(room.name, QStringLiteral("DENY"), mask)
                      : IrcLines::accessDeleteLine(room.name, QStringLiteral("DENY"), mask));
    else
        link.send(IrcLines::modeLine(room.name, ban ? QStringLiteral("+b") : QStringLiteral("-b"),
                                     {mask}));
}

void IrcOperations::kickMember(CIrcRoom& room, const QString& nickname, const QString& reason) {
    if (!insideOrReport(room) || !nicknameOrReport(room, nickname))
        return;
    // The reason is cut to KICKLEN when the server gave one.
    nickOps.insert(model.fold(nickname), room.shared_from_this());
    link.send(IrcLines::kickLine(room.name, nickname, Truncated(reason, model.isupport().kickLen)));
}

void IrcOperations::changeRoomProperty(CIrcRoom& room, const QString& property,
                                       const CVariant& value) {
    static const QStringList ircxOnly = {QStringLiteral("OnJoin"), QStringLiteral("OnPart"),
                                         QStringLiteral("OwnerKey"), QStringLiteral("HostKey"),
                                         QStringLiteral("Language")};
    const bool known = ircxOnly.contains(property) || property == QLatin1String("Modes") ||
                       property == QLatin1String("Topic") || property == QLatin1String("Keyword") ||
                       property == QLatin1String("MaxMemberCount");
    // IRCX-only properties throw on other servers. All property errors throw before the room state
    // is checked.
    if (!known || (ircxOnly.contains(property) && !model.ircx()))
        Unsupported(QStringLiteral("The room property \"%1\"").arg(property));
    if (!insideOrReport(room))
        return;
    const RoomPtr self = room.shared_from_this();
    const QString text = QString::fromStdString(value.Text());
    lastModeRoom = self;
    if (property == QLatin1String("Modes")) {
        // Sends the letters that turn the stored room modes into the requested bits. Equal bits
        // send nothing.
        const QString diff =
            IrcModes::RoomModeDiff(room.modes, value.ToLong(), model.ircx(), model.isupport());
        if (!diff.isEmpty())
            link.send(IrcLines::modeLine(room.name, diff));
    } else if (property == QLatin1String("Topic")) {
        link.send(IrcLines::topicLine(room.name, Truncated(text, model.isupport().topicLen)));
    } else if (property == QLatin1String("Keyword")) {
        if (text.isEmpty()) {
            // An empty keyword clears the key. The current key is sent as the argument, or "*"
            // when it is not known.
            link.send(
                IrcLines::modeLine(room.name, QStringLiteral("-k"),
                                   {room.keyword.isEmpty() ? QStringLiteral("*") : room.keyword}));
        } else if (!IsValidRoomKey(text) || text.contains(QLatin1Char(','))) {
            session.roomError(self, ControlError::InvalidParameter,
                              QStringLiteral("A room key cannot hold spaces, commas or line "
                                             "breaks."));
            session.schedulePump();
        } else {
            link.send(IrcLines::modeLine(room.name, QStringLiteral("+k"), {text}));
        }
    } else if (property == QLatin1String("MaxMemberCount")) {
        const std::int32_t limit = value.ToLong();
        // A limit above 0 sets +l, and 0 or a negative value clears it.
        link.send(limit > 0 ? IrcLines::modeLine(room.name, QStringLiteral("+l"),
                                                 {QString::number(limit)})
                            : IrcLines::modeLine(room.name, QStringLiteral("-l")));
    } else {
        // The builder escapes line breaks so a multi-line greeting stays one parameter.
        link.send(IrcLines::propSetLine(room.name, property.toUpper(), text));
    }
}

CItemBag IrcOperations::roomPropertyBag(const CIrcRoom& room, const QString& property) const {
    static const QStringList always = {QStringLiteral("Name"), QStringLiteral("Topic"),
                                       QStringLiteral("Modes"), QStringLiteral("MaxMemberCount"),
                                       QStringLiteral("Keyword")};
    static const QStringList ircxOnly = {QStringLiteral("Language"), QStringLiteral("OnJoin"),
                                         QStringLiteral("OnPart")};
    // The names that can be read here differ from the settable list: OwnerKey and HostKey are not
    // readable.
    if (!always.contains(property) && !(model.ircx() && ircxOnly.contains(property)))
        Unsupported(QStringLiteral("The room property \"%1\"").arg(property));
    // Whatever property was asked for, the bag holds the whole room.
    return session.roomBag(room, true);
}

// ---- what replies look up -----------------------------------------------------------------

IrcOperations::WhoisRequest* IrcOperations::whoisFor(const QString& folded) {
    // The pointer stays valid only until the deque changes, for example through takeWhois or
    // reset.
    for (WhoisRequest& request : whois) {
        if (request.folded == folded)
            return &request;
    }
    return nullptr;
}

std::optional<IrcOperations::WhoisRequest> IrcOperations::takeWhois(const QString& folded) {
    for (auto it = whois.begin(); it != whois.end(); ++it) {
        if (it->folded == folded) {
            // Removes only the oldest matching request. Later ones for the same nickname stay
            // queued.
            WhoisRequest request = *it;
            whois.erase(it);
            return request;
        }
    }
    return std::nullopt;
}

void IrcOperations::whoisFailed(const QString& folded) {
    // Marks every pending request for the nickname, not just the oldest.
    for (WhoisRequest& request : whois) {
        if (request.folded == folded)
            request.failed = true;
    }
}

IrcOperations::RoomPtr IrcOperations::roomOfNickOperation(const QString& folded) const {
    // An empty pointer when no operation was recorded or the room no longer exists.
    return nickOps.value(folded).lock();
}

void IrcOperations::reset() {
    // lastModeRoom is not cleared here; its weak pointer goes empty once the room is destroyed.
    listing = {};
    whois.clear();
    nickOps.clear();
}
