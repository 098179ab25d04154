/*
 * Drives one IRC connection from opening to close. begin() resets the outgoing queue and enters
 * Connecting; open() builds the IrcRegistration and the IrcConnection; onReady() starts the
 * handshake and the log-on timer. Received lines come back through takeLine() and handleLine(),
 * where the registration may claim a line before Output::dispatch sees it. Outgoing lines pass
 * through the flood-control queue in send() and drain(). Every ending (failure, server close,
 * log-off linger, cancel) goes through finishConnection(), which stops all timers, empties the
 * queue and aborts the connection before Output::finished is called.
 */
#include "control/irc/IrcLifecycle.h"

#include "control/ClientCertificate.h"
#include "control/ControlErrors.h"
#include "control/ControlLog.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcParser.h"
#include "control/irc/IrcWireText.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

IrcLifecycle::IrcLifecycle(QObject& context, const CControlOptions& opts, Output output)
    : owner(context), options(opts), out(std::move(output)),
      queue(clock, OutgoingQueue::Config{opts.floodBurst, opts.floodIntervalMs}) {
    // When options.clock is empty, Clock::nowMs falls back to the steady clock, so the queue's
    // timing works without an injected clock.
    clock.fn = options.clock;
    // pingTimer is left out and keeps repeating; the other timers fire once per start.
    for (QTimer* t : {&drainTimer, &logOnTimer, &motdTimer, &saslTimer, &lingerTimer})
        t->setSingleShot(true);
    QObject::connect(&drainTimer, &QTimer::timeout, &owner, [this] { drain(); });
    QObject::connect(&pingTimer, &QTimer::timeout, &owner, [this] { pingCheck(); });
    // Timer slots run outside any pump, so each one ends with out.pump() to deliver what it
    // caused. The log-on timeout also asks for a QUIT before dropping the connection.
    QObject::connect(&logOnTimer, &QTimer::timeout, &owner, [this] {
        failConnection(ControlError::LogOnTimeout,
                       QStringLiteral("The server did not accept the log-on in time."), true);
        out.pump();
    });
    // Fallback for servers that send no end of MOTD: the log-on completes anyway once
    // motdFallbackMs has passed after 001.
    QObject::connect(&motdTimer, &QTimer::timeout, &owner, [this] {
        loggedOn();
        out.pump();
    });
    QObject::connect(&saslTimer, &QTimer::timeout, &owner, [this] {
        if (reg)
            reg->saslTimedOut();
        out.pump();
    });
    // After disconnect() has sent QUIT, the server gets quitLingerMs to close the connection; if
    // it has not, the connection is ended here as a normal log-off.
    QObject::connect(&lingerTimer, &QTimer::timeout, &owner, [this] {
        finishConnection();
        setState(ConnectionState::Disconnected);
        out.pump();
    });
}

// Aborts and deletes the live connection directly; closeConnection() uses deleteLater instead.
IrcLifecycle::~IrcLifecycle() {
    if (connection) {
        connection->abort();
        delete connection;
    }
}

bool IrcLifecycle::capEnabled(const QString& capability) const {
    return reg && reg->capEnabled(capability);
}

// Only real changes are reported, so several ending paths can each call setState(Disconnected) and
// stateChanged still fires once.
void IrcLifecycle::setState(ConnectionState state) {
    if (connState == state)
        return;
    connState = state;
    out.stateChanged(state);
}

// ---- connecting ---------------------------------------------------------------------------

void IrcLifecycle::begin() {
    queue.clear();
    // Flood control assumes one JOIN target per line until a later call to setJoinTargets raises
    // it.
    queue.setJoinTargets(1); // until the next server says what it takes
    welcomed = false;
    pingSent = false;
    setState(ConnectionState::Connecting);
}

void IrcLifecycle::open(const IrcServerAddress& address, IrcRegistration::Settings settings,
                        IrcRegistration::Output regOut, IrcConnection::TrustCheck trust,
                        const CClientCertificate* identity) {
    // Registration lines go on the Immediate lane, and its failures send QUIT before the
    // connection drops.
    regOut.send = [this](const QByteArray& line) { send(line, OutgoingQueue::Lane::Immediate); };
    // Stops handling this line's successors before the connection goes.
    regOut.fail = [this](int code, const QString& text) { failConnection(code, text, true); };
    regOut.saslRunning = [this](bool running) {
        if (running)
            saslTimer.start(options.saslTimeoutMs);
        else
            saslTimer.stop();
    };
    reg = std::make_unique<IrcRegistration>(std::move(settings), std::move(regOut));
    // Connection callbacks, in order: ready starts the handshake, new lines schedule a pump, an
    // error fails without QUIT and then pumps, and a close runs onClosed().
    connection =
        new IrcConnection({[this] { onReady(); }, [this] { out.schedulePump(); },
                           [this](int code, const QString& text) {
                               failConnection(code, text);
                               out.pump();
                           },
                           [this] { onClosed(); }},
                          std::move(trust), options.connectTimeoutMs, options.maxLineBytes);
    // Parented to owner, and owner's lifetime also guards the callbacks connected in the
    // constructor.
    connection->setParent(&owner);
    if (identity)
        connection->setClientCertificate(identity->Certificate(), identity->Key());
    connection->open(address);
}

// Unlike failConnection(), this reports neither failed nor finished and keeps the registration
// object.
void IrcLifecycle::dropForReopen() {
    closeConnection();
    welcomed = false;
    pingSent = false;
    setState(ConnectionState::Connecting);
}

void IrcLifecycle::setNickLength(int length) {
    if (reg)
        reg->setNickLength(length);
}

// Both Connected and LoggingOn are reported. lastReceived starts here so ping silence is counted
// from the moment the connection is ready.
void IrcLifecycle::onReady() {
    setState(ConnectionState::Connected);
    lastReceived.start();
    reg->start();
    setState(ConnectionState::LoggingOn);
    logOnTimer.start(options.logOnTimeoutMs);
    out.pump();
}

void IrcLifecycle::welcome() {
    welcomed = true;
    logOnTimer.stop();
    // The ping check period is a quarter of the smaller of idle and timeout, clamped to 10..1000
    // ms. For example, idle 90000 and timeout 30000 give 7500, which is clamped to 1000; idle 20
    // gives 5, which is clamped to 10.
    pingTimer.start(std::clamp(std::min(options.pingIdleMs, options.pingTimeoutMs) / 4, 10, 1000));
    motdTimer.start(options.motdFallbackMs);
}

// An end of MOTD that comes before 001 is ignored; the log-on then waits for welcome().
void IrcLifecycle::endOfMotd() {
    if (welcomed)
        loggedOn();
}

// The LoggingOn guard lets the MOTD timer and endOfMotd() both call this while the log-on is
// reported only once.
void IrcLifecycle::loggedOn() {
    motdTimer.stop();
    if (connState != ConnectionState::LoggingOn)
        return;
    setState(ConnectionState::LoggedOn);
    out.loggedOn();
}

// With idle 60000 and timeout 30000, 60 s of silence sends one PING whose token is the epoch
// seconds, and 90 s fails with "90 seconds". Any received line clears pingSent in handleLine().
void IrcLifecycle::pingCheck() {
    if (!connection || !welcomed)
        return;
    const qint64 silence = lastReceived.elapsed();
    if (silence >= options.pingIdleMs + options.pingTimeoutMs) {
        failConnection(
            ControlError::PingTimeout,
            QStringLiteral("The server has not answered for %1 seconds.").arg(silence / 1000));
        out.pump();
    } else if (silence >= options.pingIdleMs && !pingSent) {
        pingSent = true;
        send(IrcLines::pingLine(QString::number(QDateTime::currentSecsSinceEpoch())),
             OutgoingQueue::Lane::Immediate);
    }
}

// ---- ending -------------------------------------------------------------------------------

void IrcLifecycle::onClosed() {
    // Every line that arrived before the close (an ERROR line among them) is handled first, in
    // as many slices as it takes; a handler may end the connection, or the session itself.
    const QPointer<QObject> alive(&owner);
    // Pumps until no buffered line is left. alive detects that a handler destroyed the owner, and
    // after that nothing here may be touched.
    do {
        out.pump();
    } while (alive && connection && connection->hasLine());
    if (!alive)
        return;
    // Disconnecting means our QUIT was answered by the close, which is a normal end; any other
    // live state is a failure.
    if (connState == ConnectionState::Disconnecting) {
        finishConnection();
        setState(ConnectionState::Disconnected);
    } else if (connState != ConnectionState::Disconnected) {
        failConnection(ControlError::ClosedByServer,
                       QStringLiteral("The server closed the connection."));
    }
    out.pump();
}

// Does nothing once Disconnected, so only the first failure is reported. The QUIT is written
// straight to the connection, not queued, and failed() is reported before the state changes.
void IrcLifecycle::failConnection(int code, const QString& text, bool sayQuit) {
    if (connState == ConnectionState::Disconnected)
        return;
    qCInfo(lcControl) << "connection error" << code << text;
    out.failed(code, text);
    if (sayQuit && connection && connection->isOpen())
        connection->writeLine(IrcLines::quitLine({}));
    setState(ConnectionState::Disconnecting);
    finishConnection();
    setState(ConnectionState::Disconnected);
}

// An ERROR during a log-off ends quietly; otherwise the server's text, or a stock message when it
// is empty, becomes the failure.
void IrcLifecycle::serverClosed(const QString& text) {
    if (connState == ConnectionState::Disconnecting) {
        finishConnection();
        setState(ConnectionState::Disconnected);
        return;
    }
    failConnection(ControlError::ClosedByServer,
                   text.isEmpty() ? QStringLiteral("The server closed the connection.") : text);
}

void IrcLifecycle::finishConnection() {
    closeConnection();
    out.finished();
}

// Uses deleteLater rather than delete because this can run inside one of the connection's own
// callbacks, such as the error callback through failConnection().
void IrcLifecycle::closeConnection() {
    for (QTimer* t : {&drainTimer, &pingTimer, &logOnTimer, &motdTimer, &saslTimer, &lingerTimer})
        t->stop();
    queue.clear();
    if (connection) {
        connection->abort();
        connection->deleteLater();
        connection = nullptr;
    }
}

// Before the log-on completes, the attempt is cancelled instead. Once logged on, the QUIT is
// written directly, queued lines are dropped, and the server's close or lingerTimer finishes the
// log-off.
void IrcLifecycle::disconnect(const QString& quitMessage) {
    switch (connState) {
    case ConnectionState::Disconnected:
    case ConnectionState::Disconnecting:
        return;
    case ConnectionState::Connecting:
    case ConnectionState::Connected:
    case ConnectionState::LoggingOn:
        cancelLogOn();
        return;
    case ConnectionState::LoggedOn:
        break;
    }
    if (connection)
        connection->writeLine(IrcLines::quitLine(StripLineBreaks(quitMessage)));
    setState(ConnectionState::Disconnecting);
    queue.clear();
    lingerTimer.start(options.quitLingerMs);
    out.schedulePump();
}

void IrcLifecycle::cancelLogOn() {
    if (connState == ConnectionState::Disconnected || connState == ConnectionState::Disconnecting)
        return;
    if (connState == ConnectionState::LoggedOn) {
        disconnect(options.quitMessage);
        return;
    }
    // QUIT is only sent once the handshake has started.
    if (connState == ConnectionState::LoggingOn && connection)
        connection->writeLine(IrcLines::quitLine({}));
    setState(ConnectionState::Disconnecting);
    finishConnection();
    setState(ConnectionState::Disconnected);
    out.schedulePump();
}

// ---- lines --------------------------------------------------------------------------------

bool IrcLifecycle::takeLine(QByteArray& line) {
    return connection && connection->takeLine(line);
}

// Every received line, even one that fails to parse, counts as traffic for the ping check.
void IrcLifecycle::handleLine(const QByteArray& line) {
    lastReceived.start();
    pingSent = false;
    const auto parsed = ParseIrcLine(line);
    if (!parsed)
        return; // an empty or command-less line
    if (reg && reg->handle(*parsed))
        return;
    out.dispatch(*parsed);
}

// Returns false for an empty line, which is what the IrcLines builders return for invalid input,
// or when there is no connection. Otherwise the line is queued and drain() runs at once.
bool IrcLifecycle::send(const QByteArray& line, OutgoingQueue::Lane lane) {
    if (line.isEmpty() || !connection)
        return false;
    queue.enqueue(line, lane);
    drain();
    return true;
}

// Writes whatever flood control releases now and arms drainTimer for the next release; with
// nothing left to wait for, no timer is started.
void IrcLifecycle::drain() {
    if (!connection)
        return;
    for (const QByteArray& line : queue.takeReady())
        connection->writeLine(line);
    const qint64 wait = queue.msUntilNext();
    if (wait > 0)
        drainTimer.start(static_cast<int>(wait));
}
