#pragma once

#include "control/irc/IrcMessage.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The log-on handshake as one small state machine: the opening lines (IRCX offer, CAP LS 302,
// PASS, NICK, USER), capability negotiation, SASL (EXTERNAL with a client certificate, PLAIN with
// a password), a server's transport security policy, alternative nicknames while the wanted one
// is taken, and IRCX detection. It keeps following CAP NEW/DEL and the IRCX answers after
// registration. It writes through `send` and reports through the other callbacks; it has no
// socket and no timers (the owner calls saslTimedOut()).
class IrcRegistration {
public:
    struct Settings {
        QString nickname;
        QString userName;
        QString realName;
        QString password;
        // The connection is TLS: an "sts" policy is then kept, else followed to its port.
        bool tls = false;
        // The connection shows a client certificate: SASL EXTERNAL is preferred.
        bool clientCertificate = false;
    };
    struct Output {
        std::function<void(const QByteArray& line)> send;
        std::function<void(int kind, const QString& text)> serverText;
        std::function<void(int code, const QString& text)> fail;
        std::function<void(bool running)> saslRunning;
        std::function<void(bool ircx)> ircxChanged;
        // A plain server's "sts" policy names its secure port: true when the connection is
        // made again there (the handshake on this one then stops).
        std::function<bool(quint16 port)> stsUpgrade;
        // A TLS server's "sts" policy: how long to keep using TLS with this host (0: no more).
        std::function<void(qint64 seconds)> stsPolicy;
    };

    IrcRegistration(Settings settings, Output output);

    // Writes the opening lines.
    void start();
    // Handles a line that belongs to the handshake; false when the line is someone else's.
    bool handle(const IrcMessage& message);
    void saslTimedOut();

    bool registered() const { return isRegistered; }
    bool ircx() const { return ircxOn; }
    bool capEnabled(const QString& capability) const { return enabled.contains(capability); }
    QString attemptedNickname() const { return attempt; }
    // The IRCX line limit from 800 (512 unless the server said otherwise).
    int maxMessageBytes() const { return maxMessage; }
    bool saslInProgress() const {
        return saslState == Sasl::WaitingPlus || saslState == Sasl::Sent;
    }
    void setNickLength(int length) { nickLength = length; }

    // Capabilities asked for, in priority order, when the server offers them.
    static const QStringList& wantedCapabilities();

private:
    enum class Sasl { None, WaitingPlus, Sent, Done };

    void handleCap(const IrcMessage& message);
    void capLs(const IrcMessage& message);
    // Acts on an offered "sts" capability; true when the connection moves to TLS.
    bool followSts();
    // EXTERNAL with a client certificate, else PLAIN with a password, when offered; or none.
    QString chooseSaslMechanism() const;
    void capAck(const QStringList& caps);
    void capNak(const QStringList& caps);
    void request(const QStringList& caps);
    void maybeEndNegotiation();
    void endNegotiation();
    void saslOver(bool success, const QString& text);
    bool nicknameRefused(const IrcMessage& message);
    bool ircxReply(const IrcMessage& message);

    Settings settings;
    Output out;
    bool isRegistered = false;
    bool capAnswered = false;
    bool capEnded = false;
    bool lsDone = false;
    QStringList lsCollected;
    QMap<QString, QString> offered; // capability -> value
    QSet<QString> enabled;
    int pendingRequests = 0;
    Sasl saslState = Sasl::None;
    QString saslMechanism;
    QString attempt;
    int nickTries = 0;
    int nickLength = 9;
    bool ircxOn = false;
    bool ircxAnswered = false;
    bool isircxSent = false;
    int maxMessage = 512;
};
