#include "control/irc/IrcSession.h"

#include "control/CertificateTrust.h"
#include "chattypes/ChatModes.h"
#include "control/ControlErrors.h"
#include "control/ControlLog.h"
#include "control/DispatchException.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcModes.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcParser.h"
#include "control/irc/IrcServerAddress.h"
#include "control/irc/IrcSessionImpl.h"
#include "control/irc/IrcWireText.h"

#include <QDateTime>

#include <algorithm>

namespace {

QString Tail(const IrcMessage& m, int from = 1) {
    return m.params.mid(from).join(QLatin1Char(' '));
}

} // namespace

// ---- construction -------------------------------------------------------------------------

CIrcSession::Impl::Impl(CIrcSession& session, CMsChatPr& chat, const CControlOptions& opts)
    : q(session), control(&chat), options(opts),
      queue(clock, OutgoingQueue::Config{opts.floodBurst, opts.floodIntervalMs}) {
    clock.fn = options.clock;
    for (QTimer* t : {&drainTimer, &logOnTimer, &motdTimer, &saslTimer, &lingerTimer})
        t->setSingleShot(true);
    QObject::connect(&drainTimer, &QTimer::timeout, &q, [this] { drain(); });
    QObject::connect(&pingTimer, &QTimer::timeout, &q, [this] { pingCheck(); });
    QObject::connect(&logOnTimer, &QTimer::timeout, &q, [this] {
        failConnection(ControlError::LogOnTimeout,
                       QStringLiteral("The server did not accept the log-on in time."), true);
        pump();
    });
    QObject::connect(&motdTimer, &QTimer::timeout, &q, [this] {
        loggedOn();
        pump();
    });
    QObject::connect(&saslTimer, &QTimer::timeout, &q, [this] {
        if (registration)
            registration->saslTimedOut();
        pump();
    });
    QObject::connect(&lingerTimer, &QTimer::timeout, &q, [this] {
        finishConnection();
        setState(0);
        pump();
    });
}

CIrcSession::Impl::~Impl() {
    if (connection) {
        connection->abort();
        delete connection;
    }
}

// ---- events -------------------------------------------------------------------------------

void CIrcSession::Impl::schedulePump() {
    if (pumpScheduled)
        return;
    pumpScheduled = true;
    QMetaObject::invokeMethod(
        &q, [this] { pump(); }, Qt::QueuedConnection);
}

void CIrcSession::Impl::pump() {
    pumpScheduled = false;
    QPointer<CMsChatPr> alive(control);
    auto isAlive = [&alive] { return !alive.isNull(); };
    QElapsedTimer busy;
    busy.start();
    QByteArray line;
    // The connection may go away while an event handler runs; look it up for every line.
    while (connection && connection->takeLine(line)) {
        handleLine(line);
        // A handler may run a nested event loop (a modal dialog); the lines still buffered are
        // then handled from inside it, so events keep arriving while the dialog is open.
        schedulePump();
        events.flush(isAlive);
        if (!alive)
            return;
        // A burst of lines is handled in slices, each followed by a pass of the event loop (the
        // pump scheduled above), so that the window keeps painting and answering the user.
        if (busy.elapsed() >= kPumpSliceMs)
            return;
    }
    events.flush(isAlive);
}

void CIrcSession::Impl::serverText(int kind, const QString& text) {
    post([kind, t = text.toStdString()](CMsChatPr& c) { emit c.ServerTextReceived(kind, t); });
}

void CIrcSession::Impl::roomError(const RoomPtr& room, int code, const QString& text) {
    post([o = CRoomObject(room), code, t = text.toStdString()](CMsChatPr& c) {
        emit c.RoomError(o, code, t);
    });
}

void CIrcSession::Impl::setState(int state) {
    if (connState == state)
        return;
    connState = state;
    post([state](CMsChatPr& c) { emit c.ConnectionStateChanged(ConnectionStateFromInt(state)); });
}

// ---- connection ---------------------------------------------------------------------------

void CIrcSession::Impl::resetSessionData() {
    queue.clear();
    ircx = false;
    welcomed = false;
    me.clear();
    myUser.clear();
    myHost.clear();
    ownAway = false;
    ownSysop = false;
    serverName.clear();
    serverVersion.clear();
    isupport = IrcIsupport();
    isupportSeen = false;
    whois.clear();
    nickOps.clear();
    ctcpAnswered.clear();
    pingSent = false;
}

void CIrcSession::Impl::onReady() {
    setState(2);
    lastReceived.start();
    registration->start();
    setState(3);
    logOnTimer.start(options.logOnTimeoutMs);
    pump();
}

void CIrcSession::Impl::onFailed(int code, const QString& text) {
    failConnection(code, text);
    pump();
}

void CIrcSession::Impl::onClosed() {
    // Lines that arrived before the close (an ERROR line) are handled first.
    pump();
    if (connState == 5) {
        finishConnection();
        setState(0);
    } else if (connState != 0) {
        failConnection(ControlError::ClosedByServer,
                       QStringLiteral("The server closed the connection."));
    }
    pump();
}

void CIrcSession::Impl::failConnection(int code, const QString& text, bool sayQuit) {
    if (connState == 0)
        return;
    qCInfo(lcControl) << "connection error" << code << text;
    post([code, t = text.toStdString()](CMsChatPr& c) { emit c.ConnectionError(code, t, {}); });
    if (sayQuit && connection && connection->isOpen())
        connection->writeLine(IrcLines::quitLine({}));
    setState(5);
    finishConnection();
    setState(0);
}

void CIrcSession::Impl::finishConnection() {
    for (QTimer* t : {&drainTimer, &pingTimer, &logOnTimer, &motdTimer, &saslTimer, &lingerTimer})
        t->stop();
    queue.clear();
    if (connection) {
        connection->abort();
        connection->deleteLater();
        connection = nullptr;
    }
    // Every room still entered (or being entered) is left.
    const auto left = orderedRooms();
    rooms.clear();
    for (const RoomPtr& room : left) {
        room->ClearMembership();
        post([o = CRoomObject(room)](CMsChatPr& c) { emit c.RoomStateChanged(o, 0); });
    }
    whois.clear();
    if (ircx) {
        ircx = false;
    }
}

void CIrcSession::Impl::loggedOn() {
    motdTimer.stop();
    if (connState != 3)
        return;
    setState(4);
    CItemBag bag = CItemBag::Make("User");
    bag.SetItem("Nickname", CVariant::String(me.toStdString()));
    bag.SetItem("UserName", CVariant::String(myUser.toStdString()));
    if (!myUser.isEmpty() && !myHost.isEmpty())
        bag.SetItem("Identity",
                    CVariant::String((myUser + QLatin1Char('@') + myHost).toStdString()));
    bag.SetItem("RealName", CVariant::String(myRealName.toStdString()));
    bag.SetItem("Modes", CVariant::Long(ownBits()));
    post([bag](CMsChatPr& c) { emit c.UserPropertiesReceived(bag); });
}

void CIrcSession::Impl::pingCheck() {
    if (!connection || !welcomed)
        return;
    const qint64 silence = lastReceived.elapsed();
    if (silence >= options.pingIdleMs + options.pingTimeoutMs) {
        failConnection(
            ControlError::PingTimeout,
            QStringLiteral("The server has not answered for %1 seconds.").arg(silence / 1000));
        pump();
    } else if (silence >= options.pingIdleMs && !pingSent) {
        pingSent = true;
        send(IrcLines::pingLine(QString::number(QDateTime::currentSecsSinceEpoch())),
             OutgoingQueue::Lane::Immediate);
    }
}

// ---- sending ------------------------------------------------------------------------------

bool CIrcSession::Impl::send(const QByteArray& line, OutgoingQueue::Lane lane) {
    if (line.isEmpty() || !connection)
        return false;
    queue.enqueue(line, lane);
    drain();
    return true;
}

void CIrcSession::Impl::drain() {
    if (!connection)
        return;
    for (const QByteArray& line : queue.takeReady())
        connection->writeLine(line);
    const qint64 wait = queue.msUntilNext();
    if (wait > 0)
        drainTimer.start(static_cast<int>(wait));
}

// ---- receiving ----------------------------------------------------------------------------

void CIrcSession::Impl::handleLine(const QByteArray& line) {
    lastReceived.start();
    pingSent = false;
    const auto parsed = ParseIrcLine(line);
    if (!parsed)
        return; // an empty or command-less line
    const IrcMessage& m = *parsed;
    if (registration && registration->handle(m))
        return;
    dispatch(m);
}

void CIrcSession::Impl::dispatch(const IrcMessage& m) {
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("PING"), &Impl::onPing},
        {QStringLiteral("PONG"), &Impl::onPong},
        {QStringLiteral("ERROR"), &Impl::onError},
        {QStringLiteral("JOIN"), &Impl::onJoin},
        {QStringLiteral("PART"), &Impl::onPart},
        {QStringLiteral("KICK"), &Impl::onKick},
        {QStringLiteral("QUIT"), &Impl::onQuit},
        {QStringLiteral("NICK"), &Impl::onNick},
        {QStringLiteral("MODE"), &Impl::onMode},
        {QStringLiteral("TOPIC"), &Impl::onTopic},
        {QStringLiteral("PRIVMSG"), &Impl::onMessage},
        {QStringLiteral("NOTICE"), &Impl::onMessage},
        {QStringLiteral("WHISPER"), &Impl::onWhisper},
        {QStringLiteral("DATA"), &Impl::onData},
        {QStringLiteral("REQUEST"), &Impl::onData},
        {QStringLiteral("REPLY"), &Impl::onData},
        {QStringLiteral("TAGMSG"), &Impl::onTagmsg},
        {QStringLiteral("INVITE"), &Impl::onInvite},
        {QStringLiteral("AWAY"), &Impl::onAway},
        {QStringLiteral("CHGHOST"), &Impl::onChghost},
        {QStringLiteral("PROP"), &Impl::onProp},
        {QStringLiteral("FAIL"), &Impl::onStandardReply},
        {QStringLiteral("WARN"), &Impl::onStandardReply},
        {QStringLiteral("NOTE"), &Impl::onStandardReply},
        {QStringLiteral("REDIRECT"), &Impl::onRedirect},
    };
    if (m.isNumeric()) {
        dispatchNumeric(m);
        return;
    }
    if (const auto it = handlers.constFind(m.command); it != handlers.constEnd())
        (this->*it.value())(m);
}

void CIrcSession::Impl::dispatchNumeric(const IrcMessage& m) {
    static const QHash<int, Handler> handlers = {
        {RPL_WELCOME, &Impl::onWelcome},
        {RPL_YOURHOST, &Impl::onServerInfo},
        {RPL_CREATED, &Impl::onServerInfo},
        {RPL_MYINFO, &Impl::onServerInfo},
        {RPL_ISUPPORT, &Impl::onIsupport},
        {RPL_UMODEIS, &Impl::onUserModeIs},
        {RPL_VERSION, &Impl::onServerInfo},
        {RPL_INFO, &Impl::onServerInfo},
        {RPL_ENDOFINFO, &Impl::onServerInfo},
        {RPL_ADMINME, &Impl::onServerInfo},
        {RPL_ADMINLOC1, &Impl::onServerInfo},
        {RPL_ADMINLOC2, &Impl::onServerInfo},
        {RPL_ADMINEMAIL, &Impl::onServerInfo},
        {RPL_MOTDSTART, &Impl::onMotd},
        {RPL_MOTD, &Impl::onMotd},
        {RPL_ENDOFMOTD, &Impl::onEndOfMotd},
        {ERR_NOMOTD, &Impl::onEndOfMotd},
        {RPL_AWAY, &Impl::onAwayReply},
        {RPL_UNAWAY, &Impl::onOwnAway},
        {RPL_NOWAWAY, &Impl::onOwnAway},
        {RPL_YOUREOPER, &Impl::onYoureOper},
        {RPL_WHOISUSER, &Impl::onWhoisReply},
        {RPL_WHOISSERVER, &Impl::onWhoisReply},
        {RPL_WHOISOPERATOR, &Impl::onWhoisReply},
        {RPL_WHOISIDLE, &Impl::onWhoisReply},
        {RPL_WHOISCHANNELS, &Impl::onWhoisReply},
        {RPL_WHOISACCOUNT, &Impl::onWhoisReply},
        {RPL_WHOISSECURE, &Impl::onWhoisReply},
        {RPL_ENDOFWHOIS, &Impl::onEndOfWhois},
        {RPL_LIST, &Impl::onList},
        {IRCRPL_LISTXLIST, &Impl::onListx},
        {RPL_CHANNELMODEIS, &Impl::onChannelModeIs},
        {RPL_TOPIC, &Impl::onTopicReply},
        {RPL_NOTOPIC, &Impl::onTopicReply},
        {RPL_NAMREPLY, &Impl::onNames},
        {RPL_ENDOFNAMES, &Impl::onEndOfNames},
        {IRCRPL_PROPLIST, &Impl::onPropList},
        {IRCRPL_PROPEND, &Impl::onPropEnd},
    };
    if (const auto it = handlers.constFind(m.numeric()); it != handlers.constEnd()) {
        (this->*it.value())(m);
        return;
    }
    static const QSet<int> silent = {RPL_LISTSTART,     RPL_LISTEND,      RPL_CREATIONTIME,
                                     RPL_TOPICWHOTIME,  RPL_INVITING,     RPL_WHOREPLY,
                                     RPL_ENDOFWHO,      RPL_USERHOST,     RPL_REMOTEISUPPORT,
                                     IRCRPL_LISTXSTART, IRCRPL_LISTXPICS, IRCRPL_LISTXTRUNC,
                                     IRCRPL_LISTXEND,   RPL_LOGGEDIN,     RPL_LOGGEDOUT};
    if (silent.contains(m.numeric()))
        return;
    if (m.numeric() >= 400 && m.numeric() < 600)
        onErrorNumeric(m);
    else if (ircx && m.numeric() >= 900 && m.numeric() < 1000)
        onErrorNumeric(m);
    else
        serverText(ServerTextKind::Message, Tail(m));
}

// ---- server lines -------------------------------------------------------------------------

void CIrcSession::Impl::onPing(const IrcMessage& m) {
    send(IrcLines::pongLine(m.param(0)), OutgoingQueue::Lane::Immediate);
}

void CIrcSession::Impl::onPong(const IrcMessage&) {}

void CIrcSession::Impl::onError(const IrcMessage& m) {
    const QString text = m.param(0);
    serverText(ServerTextKind::Error, text);
    if (connState == 5) {
        finishConnection();
        setState(0);
        return;
    }
    failConnection(ControlError::ClosedByServer,
                   text.isEmpty() ? QStringLiteral("The server closed the connection.") : text);
}

void CIrcSession::Impl::onWelcome(const IrcMessage& m) {
    welcomed = true;
    me = m.param(0);
    serverName = m.prefix;
    logOnTimer.stop();
    // "Welcome ... nick!user@host" gives our own identity when the server includes it.
    const QString last = m.param(1).section(QLatin1Char(' '), -1);
    if (const qsizetype bang = last.indexOf(QLatin1Char('!')); bang > 0) {
        const QString userHost = last.mid(bang + 1);
        myUser = userHost.section(QLatin1Char('@'), 0, 0);
        myHost = userHost.section(QLatin1Char('@'), 1);
    }
    serverText(ServerTextKind::Message, m.param(1));
    pingTimer.start(std::clamp(std::min(options.pingIdleMs, options.pingTimeoutMs) / 4, 10, 1000));
    motdTimer.start(options.motdFallbackMs);
}

void CIrcSession::Impl::onIsupport(const IrcMessage& m) {
    isupportSeen = true;
    isupport = IsupportParse(m, isupport);
    if (registration)
        registration->setNickLength(isupport.nickLen);
    rekeyRooms();
    serverText(ServerTextKind::Message, Tail(m));
}

void CIrcSession::Impl::onMotd(const IrcMessage& m) {
    serverText(ServerTextKind::Motd, m.params.value(m.params.size() - 1));
}

void CIrcSession::Impl::onEndOfMotd(const IrcMessage& m) {
    serverText(ServerTextKind::Motd, m.params.value(m.params.size() - 1));
    if (welcomed)
        loggedOn();
}

void CIrcSession::Impl::onServerInfo(const IrcMessage& m) {
    if (m.numeric() == RPL_MYINFO)
        serverVersion = m.param(2);
    serverText(ServerTextKind::Info, Tail(m));
}

void CIrcSession::Impl::onRedirect(const IrcMessage& m) {
    if (m.params.isEmpty())
        return;
    // IRCX asks the client to reconnect elsewhere; the user decides whether to follow.
    serverText(ServerTextKind::Error, QStringLiteral("The server redirects to %1: %2")
                                          .arg(m.param(0), m.params.value(m.params.size() - 1)));
}

void CIrcSession::Impl::onStandardReply(const IrcMessage& m) {
    serverText(ServerTextKind::Message, m.command + QLatin1Char(' ') + Tail(m, 0));
}

void CIrcSession::Impl::onUserModeIs(const IrcMessage& m) {
    const QString modes = m.param(1);
    changeOwnModes(modes.contains(QLatin1Char('o')) || modes.contains(QLatin1Char('O')) ||
                       (ircx && modes.contains(QLatin1Char('a'))),
                   ownAway);
}

void CIrcSession::Impl::onAwayReply(const IrcMessage& m) {
    if (m.param(1).isEmpty())
        return;
    const QString folded = fold(m.param(1));
    for (WhoisRequest& request : whois) {
        if (request.folded == folded) {
            request.away = true;
            return;
        }
    }
    post([n = m.param(1).toStdString(), t = ("AWAY " + m.param(2)).toStdString()](CMsChatPr& c) {
        emit c.PrivateMessageReceived(n, MessageType::AwayNotice, CVariant::String(t), {});
    });
}

void CIrcSession::Impl::onOwnAway(const IrcMessage& m) {
    changeOwnModes(ownSysop, m.numeric() == RPL_NOWAWAY);
}

void CIrcSession::Impl::onYoureOper(const IrcMessage& m) {
    serverText(ServerTextKind::Message, Tail(m));
    changeOwnModes(true, ownAway);
}

void CIrcSession::Impl::changeOwnModes(bool sysop, bool away) {
    const std::int32_t before = ownBits();
    ownSysop = sysop;
    ownAway = away;
    const std::int32_t after = ownBits();
    if (before == after)
        return;
    post([n = me.toStdString(), before, after](CMsChatPr& c) {
        emit c.UserPropertyChanged(n, {}, "Modes", CVariant::Reference(CVariant::Long(before)),
                                   CVariant::Reference(CVariant::Long(after)));
    });
}

void CIrcSession::Impl::onErrorNumeric(const IrcMessage& m) {
    const int n = m.numeric();
    const QString text = m.params.value(m.params.size() - 1);
    // Which room the error belongs to: a room parameter we track, else the room of the last
    // operation on that nickname, else the room of the last MODE.
    RoomPtr room;
    for (qsizetype i = 1; i + 1 < m.params.size() && !room; ++i)
        room = trackedRoom(m.params.at(i));
    if (!room && (n == ERR_NOSUCHNICK || n == ERR_WASNOSUCHNICK)) {
        const QString folded = fold(m.param(1));
        for (WhoisRequest& request : whois) {
            if (request.folded == folded)
                request.failed = true;
        }
        room = nickOps.value(folded).lock();
    }
    if (!room && n == ERR_UNKNOWNMODE)
        room = lastModeRoom.lock();
    if (room && !room->removed) {
        // Name the member or mask the error is about, unless it is the room itself.
        const bool aboutRoom = m.params.size() <= 2 || trackedRoom(m.param(1)) == room;
        const QString described = aboutRoom ? text : m.param(1) + QStringLiteral(": ") + text;
        if (joinFailed(room, n, described))
            return;
        roomError(room, n, described);
        return;
    }
    serverText(ServerTextKind::Error, Tail(m));
}

// ---- names --------------------------------------------------------------------------------

QString CIrcSession::Impl::fold(const QString& name) const {
    return IrcCaseFold(name, isupport.caseMapping);
}

bool CIrcSession::Impl::isMe(const QString& nick) const {
    return !me.isEmpty() && IrcCaseEquals(nick, me, isupport.caseMapping);
}

bool CIrcSession::Impl::isChannel(const QString& name) const {
    return isupport.isChannelName(name) ||
           (ircx && (name.startsWith(QLatin1String("%#")) || name.startsWith(QLatin1String("%&"))));
}

CIrcSession::Impl::RoomPtr CIrcSession::Impl::trackedRoom(const QString& name) const {
    if (name.isEmpty())
        return {};
    return rooms.value(fold(name));
}

QList<CIrcSession::Impl::RoomPtr> CIrcSession::Impl::orderedRooms() const {
    QList<RoomPtr> ordered = rooms.values();
    std::sort(ordered.begin(), ordered.end(),
              [](const RoomPtr& a, const RoomPtr& b) { return a->serial < b->serial; });
    return ordered;
}

void CIrcSession::Impl::rekeyRooms() {
    QHash<QString, RoomPtr> rekeyed;
    for (const RoomPtr& room : std::as_const(rooms)) {
        QHash<QString, IrcMember> members;
        for (const IrcMember& member : std::as_const(room->members))
            members.insert(fold(member.nickname), member);
        room->members = members;
        rekeyed.insert(fold(room->name), room);
    }
    rooms = rekeyed;
    QSet<QString> refolded;
    for (const QString& nick : std::as_const(ignored))
        refolded.insert(fold(nick));
    ignored = refolded;
}

std::int32_t CIrcSession::Impl::memberBits(const IrcMember& member) const {
    const QString folded = fold(member.nickname);
    const bool self = isMe(member.nickname);
    return IrcModes::MemberBits(member.symbols, member.sysop || (self && ownSysop),
                                member.away || (self && ownAway), ignored.contains(folded));
}

std::int32_t CIrcSession::Impl::ownBits() const {
    std::int32_t bits = 0;
    if (ownSysop)
        bits |= MemberMode::Sysop;
    if (ownAway)
        bits |= MemberMode::Away;
    return bits;
}

CItemBag CIrcSession::Impl::memberBag(const IrcMember& member) const {
    CItemBag bag = CItemBag::Make("Member");
    bag.SetItem("Nickname", CVariant::String(member.nickname.toStdString()));
    bag.SetItem("Modes", CVariant::Long(memberBits(member)));
    if (!member.identity.isEmpty())
        bag.SetItem("Identity", CVariant::String(member.identity.toStdString()));
    return bag;
}

CItemBag CIrcSession::Impl::roomBag(const CIrcRoom& room, bool full) const {
    CItemBag bag = CItemBag::Make("Room");
    bag.SetItem("Name", CVariant::String(room.name.toStdString()));
    bag.SetItem("Topic", CVariant::String(room.topic.toStdString()));
    bag.SetItem("MaxMemberCount", CVariant::Long(room.maxMemberCount));
    bag.SetItem("Modes", CVariant::Long(room.modes));
    if (!room.keyword.isEmpty())
        bag.SetItem("Keyword", CVariant::String(room.keyword.toStdString()));
    if (full && ircx) {
        bag.SetItem("Language", CVariant::String(room.language.toStdString()));
        bag.SetItem("OnJoin", CVariant::String(room.onJoin.toStdString()));
        bag.SetItem("OnPart", CVariant::String(room.onPart.toStdString()));
    }
    return bag;
}

// ---- CIrcSession --------------------------------------------------------------------------

CIrcSession::CIrcSession(CMsChatPr& control, const CControlOptions& options)
    : d(std::make_unique<Impl>(*this, control, options)) {}

CIrcSession::~CIrcSession() = default;

std::int32_t CIrcSession::state() const {
    return d->connState;
}

bool CIrcSession::ircxMode() const {
    return d->ircx;
}

QString CIrcSession::nickname() const {
    return d->me;
}

int CIrcSession::queuedLineCount() const {
    return static_cast<int>(d->queue.size());
}

void CIrcSession::writeAllowedLines() {
    d->drain();
}

void CIrcSession::connectAndLogOn(const QString& server, const QString& nickname,
                                  const QString& userName, const QString& realName,
                                  const QString& password) {
    if (d->connState != 0)
        throw CDispatchException(ControlError::InvalidArgument,
                                 "The control is already connected.");
    d->resetSessionData();
    d->myRealName = realName;
    d->setState(1);
    const auto address = IrcServerAddress::Parse(server);
    const QString user = userName.isEmpty() ? nickname : userName;
    if (!address) {
        d->failConnection(ControlError::BadServerText,
                          QStringLiteral("\"%1\" is not a server name.").arg(server));
    } else if (!IsValidNickname(nickname) || !IsValidWireParam(user)) {
        d->failConnection(ERR_ERRONEUSNICKNAME,
                          QStringLiteral("\"%1\" cannot be used as a nickname.").arg(nickname));
    } else {
        IrcRegistration::Output out;
        out.send = [this](const QByteArray& line) {
            d->send(line, OutgoingQueue::Lane::Immediate);
        };
        out.serverText = [this](int kind, const QString& text) { d->serverText(kind, text); };
        out.fail = [this](int code, const QString& text) {
            // Stop handling this line's successors before the connection goes.
            d->failConnection(code, text, true);
        };
        out.saslRunning = [this](bool running) {
            if (running)
                d->saslTimer.start(d->options.saslTimeoutMs);
            else
                d->saslTimer.stop();
        };
        out.ircxChanged = [this](bool on) {
            d->ircx = on;
            // An IRCX server that advertises nothing has the IRCX room and member modes.
            if (on && !d->isupportSeen)
                d->isupport = IrcIsupport::ircxDefaults();
        };
        d->registration = std::make_unique<IrcRegistration>(
            IrcRegistration::Settings{nickname, user, realName, password}, std::move(out));
        IrcConnection::TrustCheck trust = d->options.trustsCertificate;
        if (!trust)
            trust = &CCertificateTrust::IsTrusted;
        d->connection =
            new IrcConnection({[this] { d->onReady(); }, [this] { d->schedulePump(); },
                               [this](int code, const QString& text) { d->onFailed(code, text); },
                               [this] { d->onClosed(); }},
                              trust, d->options.connectTimeoutMs, d->options.maxLineBytes);
        d->connection->setParent(this);
        d->connection->open(*address);
    }
    d->schedulePump();
}

void CIrcSession::disconnect() {
    switch (d->connState) {
    case 0:
    case 5:
        return;
    case 1:
    case 2:
    case 3:
        cancelLogOn();
        return;
    default:
        break;
    }
    if (d->connection)
        d->connection->writeLine(IrcLines::quitLine(StripLineBreaks(d->options.quitMessage)));
    d->setState(5);
    d->queue.clear();
    d->lingerTimer.start(d->options.quitLingerMs);
    d->schedulePump();
}

void CIrcSession::cancelLogOn() {
    if (d->connState == 0 || d->connState == 5)
        return;
    if (d->connState == 4) {
        disconnect();
        return;
    }
    if (d->connState == 3 && d->connection)
        d->connection->writeLine(IrcLines::quitLine({}));
    d->setState(5);
    d->finishConnection();
    d->setState(0);
    d->schedulePump();
}
