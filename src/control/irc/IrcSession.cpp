/*
 * Runs one IRC connection for the control. The lifecycle hands back received lines through
 * callbacks, and pump() takes them in time slices and passes each one to dispatch(). Lines that
 * change rooms and members go to the room model. Other lines go to a handler looked up by command
 * or numeric. The results are posted to the control as signals, and CIrcSession itself only
 * forwards its calls to Impl.
 */
#include "control/irc/IrcSession.h"

#include "chattypes/ChatModes.h"
#include "chattypes/ReceiveBacklog.h"
#include "control/ControlErrors.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcSessionImpl.h"
#include "control/irc/IrcWireText.h"

#include <QElapsedTimer>
#include <QSet>

namespace {

// Joins the parameters from index `from` on with spaces, so params ["me", "a", "b"] give "a b".
// The default of 1 skips the first parameter, which is the target nickname on numerics.
QString Tail(const IrcMessage& m, int from = 1) {
    return m.params.mid(from).join(QLatin1Char(' '));
}

} // namespace

// ---- construction -------------------------------------------------------------------------

CIrcSession::Impl::Impl(CIrcSession& session, CMsChatPr& chat, const CControlOptions& opts)
    : q(session), control(&chat), options(opts), lifecycle(session, opts, lifecycleOutput()),
      ops(*this, lifecycle, model) {}

// Builds the callbacks the lifecycle is constructed with. Each lambda captures this Impl. State
// changes and failures reach the control through post(), and failure text is copied into a
// std::string first.
IrcLifecycle::Output CIrcSession::Impl::lifecycleOutput() {
    IrcLifecycle::Output out;
    out.stateChanged = [this](ConnectionState state) {
        post([state](CMsChatPr& c) { emit c.ConnectionStateChanged(state); });
    };
    out.failed = [this](int code, const QString& text) {
        post([code, t = text.toStdString()](CMsChatPr& c) { emit c.ConnectionError(code, t, {}); });
    };
    out.schedulePump = [this] { schedulePump(); };
    out.pump = [this] { pump(); };
    out.dispatch = [this](const IrcMessage& m) { dispatch(m); };
    out.finished = [this] { connectionFinished(); };
    out.loggedOn = [this] { loggedOn(); };
    return out;
}

// ---- events -------------------------------------------------------------------------------

void CIrcSession::Impl::schedulePump() {
    // Keeps at most one queued pump pending; pump() clears the flag when it starts.
    if (pumpScheduled)
        return;
    pumpScheduled = true;
    // Queued, so the pump runs from the event loop later and not inside the current call.
    QMetaObject::invokeMethod(
        &q, [this] { pump(); }, Qt::QueuedConnection);
}

void CIrcSession::Impl::pump() {
    // Cleared first, so that the schedulePump() inside the loop queues a fresh pass.
    pumpScheduled = false;
    // Event handlers may destroy the control. The QPointer lets the loop notice this and stop
    // before it touches the control again.
    QPointer<CMsChatPr> alive(control);
    auto isAlive = [&alive] { return !alive.isNull(); };
    QElapsedTimer busy;
    busy.start();
    QByteArray line;
    // The connection may go away while an event handler runs; look it up for every line.
    while (lifecycle.takeLine(line)) {
        lifecycle.handleLine(line);
        // A handler may run a nested event loop (a modal dialog); the lines still buffered are
        // then handled from inside it, so events keep arriving while the dialog is open.
        schedulePump();
        events.flush(isAlive);
        // With the control gone, the loop stops handling lines and reports the backlog as drained.
        if (!alive) {
            CReceiveBacklog::Drained();
            return;
        }
        // A burst of lines is handled in slices, each followed by a pass of the event loop (the
        // pump scheduled above), so that the window keeps painting and answering the user.
        if (busy.elapsed() >= kPumpSliceMs) {
            CReceiveBacklog::Waiting();
            return;
        }
    }
    // Reached when no line is left, including when none was buffered at all.
    events.flush(isAlive);
    CReceiveBacklog::Drained();
}

void CIrcSession::Impl::serverText(int kind, const QString& text) {
    // The lambda holds its own std::string copy of the text, because the signal is emitted later.
    post([kind, t = text.toStdString()](CMsChatPr& c) { emit c.ServerTextReceived(kind, t); });
}

void CIrcSession::Impl::roomError(const RoomPtr& room, int code, const QString& text) {
    post([o = CRoomObject(room), code, t = text.toStdString()](CMsChatPr& c) {
        emit c.RoomError(o, code, t);
    });
}

void CIrcSession::Impl::roomStateChanged(const RoomPtr& room, std::int32_t state) {
    post([o = CRoomObject(room), state](CMsChatPr& c) { emit c.RoomStateChanged(o, state); });
}

// ---- connection ---------------------------------------------------------------------------

void CIrcSession::Impl::resetSessionData() {
    // The room model keeps its rooms and ignore list. Here only per-connection facts are dropped:
    // identity, server name and version, CTCP and echo tracking, and any half-built LISTX row.
    model.resetSession();
    ops.reset();
    user.clear();
    host.clear();
    serverName.clear();
    version.clear();
    ctcpAnswered.clear();
    awaitingEcho.clear();
    listxRow.reset();
}

void CIrcSession::Impl::connectionFinished() {
    // Every room still entered (or being entered) is left.
    for (const RoomPtr& room : model.forgetAll())
        roomStateChanged(room, 0);
    ops.clearWhois();
    // IRCX mode belongs to one connection and is off until the next server announces it again.
    model.setIrcx(false);
}

void CIrcSession::Impl::loggedOn() {
    CItemBag bag = CItemBag::Make("User");
    bag.SetItem("Nickname", CVariant::String(model.me().toStdString()));
    bag.SetItem("UserName", CVariant::String(user.toStdString()));
    // Identity is set only when onWelcome found both the user and the host in the welcome text.
    if (!user.isEmpty() && !host.isEmpty())
        bag.SetItem("Identity", CVariant::String((user + QLatin1Char('@') + host).toStdString()));
    bag.SetItem("RealName", CVariant::String(realName.toStdString()));
    bag.SetItem("Modes", CVariant::Long(model.ownBits()));
    post([bag](CMsChatPr& c) { emit c.UserPropertiesReceived(bag); });
}

// ---- receiving ----------------------------------------------------------------------------

void CIrcSession::Impl::dispatch(const IrcMessage& m) {
    // A LISTX row is complete once any line but its PICS rating follows it.
    if (listxRow && m.numeric() != IRCRPL_LISTXPICS)
        flushListxRow();
    // The table is built once and shared by every session. Commands that are not in it are
    // ignored.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("PING"), &Impl::onPing},
        {QStringLiteral("ERROR"), &Impl::onError},
        {QStringLiteral("TOPIC"), &Impl::onTopic},
        {QStringLiteral("PRIVMSG"), &Impl::onMessage},
        {QStringLiteral("NOTICE"), &Impl::onMessage},
        {QStringLiteral("WHISPER"), &Impl::onWhisper},
        {QStringLiteral("DATA"), &Impl::onData},
        {QStringLiteral("REQUEST"), &Impl::onData},
        {QStringLiteral("REPLY"), &Impl::onData},
        {QStringLiteral("TAGMSG"), &Impl::onTagmsg},
        {QStringLiteral("INVITE"), &Impl::onInvite},
        {QStringLiteral("PROP"), &Impl::onProp},
        {QStringLiteral("FAIL"), &Impl::onStandardReply},
        {QStringLiteral("WARN"), &Impl::onStandardReply},
        {QStringLiteral("NOTE"), &Impl::onStandardReply},
        {QStringLiteral("REDIRECT"), &Impl::onRedirect},
    };
    // The room model goes first, so JOIN, PART, MODE and the other lines it handles never reach
    // the tables.
    if (IrcRoomModel::handles(m)) {
        onRoomModel(m);
        return;
    }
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
        {IRCRPL_LISTXPICS, &Impl::onListxPics},
        {IRCRPL_LISTXTRUNC, &Impl::onListxEnd},
        {IRCRPL_LISTXEND, &Impl::onListxEnd},
        {RPL_TOPIC, &Impl::onTopicReply},
        {RPL_NOTOPIC, &Impl::onTopicReply},
        {IRCRPL_PROPLIST, &Impl::onPropList},
        {IRCRPL_PROPEND, &Impl::onPropEnd},
    };
    if (const auto it = handlers.constFind(m.numeric()); it != handlers.constEnd()) {
        (this->*it.value())(m);
        return;
    }
    // These numerics are recognised, but no text is shown for them.
    static const QSet<int> silent = {RPL_LISTSTART,     RPL_LISTEND,  RPL_CREATIONTIME,
                                     RPL_TOPICWHOTIME,  RPL_INVITING, RPL_WHOREPLY,
                                     RPL_ENDOFWHO,      RPL_USERHOST, RPL_REMOTEISUPPORT,
                                     IRCRPL_LISTXSTART, RPL_LOGGEDIN, RPL_LOGGEDOUT};
    if (silent.contains(m.numeric()))
        return;
    // Numerics 400–599 are errors. Numerics 900–999 count as errors only in IRCX mode. Any other
    // numeric is shown as server text, without its target nickname.
    if (m.numeric() >= 400 && m.numeric() < 600)
        onErrorNumeric(m);
    else if (model.ircx() && m.numeric() >= 900 && m.numeric() < 1000)
        onErrorNumeric(m);
    else
        serverText(ServerTextKind::Message, Tail(m));
}

// ---- server lines -------------------------------------------------------------------------

void CIrcSession::Impl::onPing(const IrcMessage& m) {
    // The PONG echoes the PING's first parameter and is sent on the Immediate lane.
    lifecycle.send(IrcLines::pongLine(m.param(0)), OutgoingQueue::Lane::Immediate);
}

void CIrcSession::Impl::onError(const IrcMessage& m) {
    const QString text = m.param(0);
    serverText(ServerTextKind::Error, text);
    // The text is shown first; then the lifecycle is told that the server closed the link.
    lifecycle.serverClosed(text);
}

void CIrcSession::Impl::onWelcome(const IrcMessage& m) {
    // The first parameter of the welcome is the nickname the server accepted, which may differ
    // from the one we asked for.
    model.setMe(m.param(0));
    serverName = m.prefix;
    // "Welcome ... nick!user@host" gives our own identity when the server includes it.
    const QString last = m.param(1).section(QLatin1Char(' '), -1);
    if (const qsizetype bang = last.indexOf(QLatin1Char('!')); bang > 0) {
        const QString userHost = last.mid(bang + 1);
        user = userHost.section(QLatin1Char('@'), 0, 0);
        host = userHost.section(QLatin1Char('@'), 1);
    }
    serverText(ServerTextKind::Message, m.param(1));
    lifecycle.welcome();
}

void CIrcSession::Impl::onIsupport(const IrcMessage& m) {
    model.markIsupportSeen();
    // The old case mapping is saved before the new line replaces it, so a change can be detected
    // below.
    const IrcCaseMapping folding = model.isupport().caseMapping;
    // Each 005 line is parsed on top of what the earlier lines gave, because the server's support
    // list can span several lines.
    model.setIsupport(IsupportParse(m, model.isupport()));
    lifecycle.setNickLength(model.isupport().nickLen);
    lifecycle.setJoinTargets(model.isupport().targetLimit(u"JOIN"));
    // Names are keyed by their folded form: only another case mapping changes the keys, and
    // refolding every member of every room on each 005 line let a server pin the CPU.
    if (model.isupport().caseMapping != folding)
        model.rekeyRooms();
    serverText(ServerTextKind::Message, Tail(m));
}

void CIrcSession::Impl::onMotd(const IrcMessage& m) {
    // With no parameters, value(-1) gives an empty string, so nothing is indexed out of range.
    serverText(ServerTextKind::Motd, m.params.value(m.params.size() - 1));
}

void CIrcSession::Impl::onEndOfMotd(const IrcMessage& m) {
    serverText(ServerTextKind::Motd, m.params.value(m.params.size() - 1));
    lifecycle.endOfMotd();
}

void CIrcSession::Impl::onServerInfo(const IrcMessage& m) {
    if (m.numeric() == RPL_MYINFO)
        version = m.param(2);
    serverText(ServerTextKind::Info, Tail(m));
}

void CIrcSession::Impl::onRedirect(const IrcMessage& m) {
    // Nothing is shown without parameters. Otherwise the first parameter is the target and the
    // last is the reason.
    if (m.params.isEmpty())
        return;
    // IRCX asks the client to reconnect elsewhere; the user decides whether to follow.
    serverText(ServerTextKind::Error, QStringLiteral("The server redirects to %1: %2")
                                          .arg(m.param(0), m.params.value(m.params.size() - 1)));
}

void CIrcSession::Impl::onStandardReply(const IrcMessage& m) {
    // Tail from 0 keeps every parameter, because these lines carry no target nickname.
    serverText(ServerTextKind::Message, m.command + QLatin1Char(' ') + Tail(m, 0));
}

void CIrcSession::Impl::onUserModeIs(const IrcMessage& m) {
    const QString modes = m.param(1);
    // Sysop status comes from 'o' or 'O', or from 'a' in IRCX mode; "+iO" sets it. The away state
    // is left as it was.
    changeOwnModes(modes.contains(QLatin1Char('o')) || modes.contains(QLatin1Char('O')) ||
                       (model.ircx() && modes.contains(QLatin1Char('a'))),
                   model.ownAway());
}

void CIrcSession::Impl::onAwayReply(const IrcMessage& m) {
    // Nothing is shown when the reply names no nickname.
    if (m.param(1).isEmpty())
        return;
    // While a WHOIS for that nickname is pending, the reply only marks the request as away.
    // Otherwise it arrives as a private away notice reading "AWAY <reason>".
    if (IrcOperations::WhoisRequest* request = ops.whoisFor(model.fold(m.param(1)))) {
        request->away = true;
        return;
    }
    post([n = m.param(1).toStdString(), t = ("AWAY " + m.param(2)).toStdString()](CMsChatPr& c) {
        emit c.PrivateMessageReceived(n, MessageType::AwayNotice, CVariant::String(t), {});
    });
}

void CIrcSession::Impl::onOwnAway(const IrcMessage& m) {
    // RPL_NOWAWAY sets away and RPL_UNAWAY clears it; sysop status is kept.
    changeOwnModes(model.ownSysop(), m.numeric() == RPL_NOWAWAY);
}

void CIrcSession::Impl::onYoureOper(const IrcMessage& m) {
    serverText(ServerTextKind::Message, Tail(m));
    changeOwnModes(true, model.ownAway());
}

void CIrcSession::Impl::changeOwnModes(bool sysop, bool away) {
    // setOwnModes returns an OwnModes event only if the bits really change, so repeated replies
    // report nothing.
    report(model.setOwnModes(sysop, away));
}

void CIrcSession::Impl::onErrorNumeric(const IrcMessage& m) {
    const int n = m.numeric();
    const QString text = m.params.value(m.params.size() - 1);
    // Which room the error belongs to: a room parameter we track, else the room of the last
    // operation on that nickname, else the room of the last MODE.
    RoomPtr room;
    // Only the parameters between the target nickname and the trailing text are checked. For [me,
    // bob, #r, text], #r is found at index 2.
    for (qsizetype i = 1; i + 1 < m.params.size() && !room; ++i)
        room = model.trackedRoom(m.params.at(i));
    // A no-such-nick error also ends any WHOIS for that nickname. The room becomes the one where
    // that nickname was last acted on.
    if (!room && (n == ERR_NOSUCHNICK || n == ERR_WASNOSUCHNICK)) {
        const QString folded = model.fold(m.param(1));
        ops.whoisFailed(folded);
        room = ops.roomOfNickOperation(folded);
    }
    if (!room && n == ERR_UNKNOWNMODE)
        room = ops.roomOfLastMode();
    // A room already marked as removed gets no room error; the error falls through to server text.
    if (room && !room->removed) {
        // Name the member or mask the error is about, unless it is the room itself.
        const bool aboutRoom = m.params.size() <= 2 || model.trackedRoom(m.param(1)) == room;
        const QString described = aboutRoom ? text : m.param(1) + QStringLiteral(": ") + text;
        // A failed join, or a refused change to our own properties, is handled there instead of
        // being reported as a room error.
        if (joinFailed(room, n, described) || ownPropertiesRefused(room, m))
            return;
        roomError(room, n, described);
        return;
    }
    // An error with no room is shown as server text, with every parameter after the target.
    serverText(ServerTextKind::Error, Tail(m));
}

// ---- CIrcSession --------------------------------------------------------------------------

CIrcSession::CIrcSession(CMsChatPr& control, const CControlOptions& options)
    : d(std::make_unique<Impl>(*this, control, options)) {}

// Defined here, where Impl is a complete type, because std::unique_ptr needs that to destroy it.
CIrcSession::~CIrcSession() = default;

ConnectionState CIrcSession::state() const {
    return d->link().state();
}

bool CIrcSession::ircxMode() const {
    return d->rooms().ircx();
}

QString CIrcSession::nickname() const {
    return d->rooms().me();
}

int CIrcSession::queuedLineCount() const {
    return d->link().queuedLineCount();
}

void CIrcSession::writeAllowedLines() {
    d->link().drain();
}

void CIrcSession::connectAndLogOn(const QString& server, const QString& nickname,
                                  const QString& userName, const QString& realName,
                                  const QString& password, const QString& clientCertificate) {
    d->connectAndLogOn(server, nickname, userName, realName, password, clientCertificate);
}

void CIrcSession::disconnect() {
    // Without a message of its own, the quit message from the settings is sent.
    d->link().disconnect(d->settings().quitMessage);
}

void CIrcSession::disconnect(const QString& quitMessage) {
    d->link().disconnect(quitMessage);
}

void CIrcSession::cancelLogOn() {
    d->link().cancelLogOn();
}
