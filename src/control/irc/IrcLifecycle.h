#pragma once

#include "chattypes/ConnectionState.h"
#include "control/ControlOptions.h"
#include "control/irc/IrcConnection.h"
#include "control/irc/IrcRegistration.h"
#include "control/irc/OutgoingQueue.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

class CClientCertificate;
struct IrcMessage;

// The life of one connection: connecting, the registration handshake, keep-alive pings, the
// log-on and log-off timers, failures, and the lines going out through flood control. What the
// received lines mean is the session's business; it hears of everything through Output.
class IrcLifecycle {
public:
    struct Output {
        std::function<void(ConnectionState state)> stateChanged;
        std::function<void(int code, const QString& text)> failed;
        // Lines arrived, or something changed that the event loop should deliver soon.
        std::function<void()> schedulePump;
        // Handle the buffered lines and deliver the events now (after a timer fired).
        std::function<void()> pump;
        // A received line that the registration did not take.
        std::function<void(const IrcMessage& m)> dispatch;
        // The connection is gone: whatever belonged to it ends.
        std::function<void()> finished;
        // The log-on completed.
        std::function<void()> loggedOn;
    };

    IrcLifecycle(QObject& owner, const CControlOptions& options, Output output);
    ~IrcLifecycle();
    IrcLifecycle(const IrcLifecycle&) = delete;
    IrcLifecycle& operator=(const IrcLifecycle&) = delete;

    ConnectionState state() const { return connState; }
    bool hasConnection() const { return connection != nullptr; }
    bool isWelcomed() const { return welcomed; }
    const IrcRegistration* registration() const { return reg.get(); }
    bool capEnabled(const QString& capability) const;
    qint64 nowMs() const { return clock.nowMs(); }
    int queuedLineCount() const { return static_cast<int>(queue.size()); }

    // Starts a new connection: forgets the previous one's lines and enters Connecting.
    void begin();
    // Opens the connection and runs the registration on it. The registration's send, fail and
    // SASL timer are wired here; the rest of `out` is the caller's.
    // `identity` is the client certificate the TLS connection shows, or null.
    void open(const IrcServerAddress& address, IrcRegistration::Settings settings,
              IrcRegistration::Output out, IrcConnection::TrustCheck trust,
              const CClientCertificate* identity = nullptr);
    void setNickLength(int length);
    void setJoinTargets(int limit) { queue.setJoinTargets(limit); }
    // Drops the connection without ending the log-on, to open another one for it (a server's
    // transport security policy moves it to TLS): back to Connecting, no failure reported.
    void dropForReopen();

    // Ends the connection with an error (and a QUIT first when `sayQuit` and still open).
    void failConnection(int code, const QString& text, bool sayQuit = false);
    // The server said ERROR: the end of a log-off, else a failure.
    void serverClosed(const QString& text);
    void disconnect(const QString& quitMessage);
    void cancelLogOn();

    // 001 arrived; the MOTD's end (or its absence) completes the log-on.
    void welcome();
    void endOfMotd();

    bool takeLine(QByteArray& line);
    void handleLine(const QByteArray& line);
    bool send(const QByteArray& line, OutgoingQueue::Lane lane = OutgoingQueue::Lane::Normal);
    // Writes the queued lines flood control allows now.
    void drain();

private:
    void setState(ConnectionState state);
    void onReady();
    void onClosed();
    // Stops the timers, drops queued lines and aborts the connection.
    void closeConnection();
    void finishConnection();
    void loggedOn();
    void pingCheck();

    class Clock : public IrcClock {
    public:
        std::function<qint64()> fn;
        SteadyIrcClock steady;
        qint64 nowMs() const override { return fn ? fn() : steady.nowMs(); }
    } clock;
    QObject& owner;
    CControlOptions options;
    Output out;
    OutgoingQueue queue;
    IrcConnection* connection = nullptr;
    std::unique_ptr<IrcRegistration> reg;
    ConnectionState connState = ConnectionState::Disconnected;
    bool welcomed = false;
    bool pingSent = false;

    QTimer drainTimer;
    QTimer pingTimer;
    QTimer logOnTimer;
    QTimer motdTimer;
    QTimer saslTimer;
    QTimer lingerTimer;
    QElapsedTimer lastReceived;
};
