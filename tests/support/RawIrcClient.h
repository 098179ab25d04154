#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslSocket>
#include <QString>

#include <functional>

namespace testsupport {

// A blocking line client for tests and fixtures: connects (plain or TLS), sends lines, and waits
// for a received line that matches. Answers PING by itself. Lines are kept raw (no CR LF), so it
// needs nothing from the client's own protocol code.
//
//   RawIrcClient c;
//   ASSERT_TRUE(c.connectTo(server.port())) << c.errorString();
//   c.registerAs("alice");
//   ASSERT_FALSE(c.waitForCommand("001").isEmpty()) << c.errorString();
class RawIrcClient {
public:
    RawIrcClient();
    ~RawIrcClient();

    // TLS connections trust `caCertificates` in addition to nothing else (no system roots).
    bool connectTo(quint16 port, int timeoutMs = 5000);
    bool connectTls(quint16 port, const QList<QSslCertificate>& caCertificates,
                    int timeoutMs = 5000);
    void disconnect();
    bool isConnected() const;

    // Writes one line; CR LF is added.
    void send(const QByteArray& line);
    // Sends NICK and USER (and CAP LS 302 first when withCap).
    void registerAs(const QByteArray& nick, bool withCap = false);

    // Reads until a line satisfies `match` or the time is up; returns that line or an empty
    // array. Every line read is also kept in received().
    QByteArray waitForLine(const std::function<bool(const QByteArray&)>& match,
                           int timeoutMs = 10000);
    // Waits for a line whose command (after an optional source) is `command`, e.g. "001".
    QByteArray waitForCommand(const QByteArray& command, int timeoutMs = 10000);

    const QList<QByteArray>& received() const { return lines; }
    QString errorString() const { return error; }

    // The command word of a raw line ("001", "PRIVMSG"), tags and source skipped.
    static QByteArray commandOf(const QByteArray& line);

private:
    bool readLine(QByteArray& line, int timeoutMs);

    QSslSocket socket;
    QByteArray buffer;
    QList<QByteArray> lines;
    QString error;
};

} // namespace testsupport
