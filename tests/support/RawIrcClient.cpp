/*
 * Serves tests as a blocking client on one QSslSocket: connectTo or connectTls opens it, send
 * writes CR LF terminated lines, and waitForLine pulls whole lines from a byte buffer through
 * readLine until a predicate accepts one. Every line read is appended to the history, and PINGs
 * are answered inside that loop. Failures only set the message errorString returns. The waits
 * block without running this thread's event loop, so a peer served by that loop cannot answer
 * meanwhile.
 */
#include "RawIrcClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslConfiguration>

namespace testsupport {

RawIrcClient::RawIrcClient() = default;

RawIrcClient::~RawIrcClient() {
    disconnect();
}

bool RawIrcClient::connectTo(quint16 port, int timeoutMs) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs)) {
        error = QStringLiteral("connect to 127.0.0.1:%1 failed: %2")
                    .arg(port)
                    .arg(socket.errorString());
        return false;
    }
    return true;
}

bool RawIrcClient::connectTls(quint16 port, const QList<QSslCertificate>& caCertificates,
                              int timeoutMs) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(caCertificates);
    socket.setSslConfiguration(config);
    socket.setPeerVerifyName(QStringLiteral("127.0.0.1"));
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForEncrypted(timeoutMs)) {
        error =
            QStringLiteral("TLS to 127.0.0.1:%1 failed: %2").arg(port).arg(socket.errorString());
        return false;
    }
    return true;
}

// abort drops the link at once and discards unsent bytes; an unconnected socket is left alone.
void RawIrcClient::disconnect() {
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return;
    socket.abort();
}

bool RawIrcClient::isConnected() const {
    return socket.state() == QAbstractSocket::ConnectedState;
}

void RawIrcClient::send(const QByteArray& line) {
    socket.write(line + "\r\n");
    socket.flush();
}

void RawIrcClient::registerAs(const QByteArray& nick, bool withCap) {
    if (withCap)
        send("CAP LS 302");
    send("NICK " + nick);
    send("USER " + nick + " 0 * :" + nick);
}

// Removing the empty pieces tolerates repeated blanks; one leading @tags word, then one :source
// word, is skipped, e.g. "@t=1 :srv 001 alice :hi" gives "001". An empty or prefix-only line gives
// an empty array.
QByteArray RawIrcClient::commandOf(const QByteArray& line) {
    QList<QByteArray> words = line.split(' ');
    words.removeAll(QByteArray());
    qsizetype i = 0;
    if (i < words.size() && words[i].startsWith('@'))
        ++i;
    if (i < words.size() && words[i].startsWith(':'))
        ++i;
    return i < words.size() ? words[i] : QByteArray();
}

bool RawIrcClient::readLine(QByteArray& line, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Buffered lines are handed out before the deadline is checked, so even a zero timeout
        // returns them; every trailing CR is chopped.
        const qsizetype lf = buffer.indexOf('\n');
        if (lf >= 0) {
            line = buffer.left(lf);
            buffer.remove(0, lf + 1);
            while (line.endsWith('\r'))
                line.chop(1);
            return true;
        }
        if (deadline.hasExpired())
            return false;
        // Waits only when nothing is unread, for at least 1 ms; a failed wait on a still-connected
        // socket loops back to the deadline check, while a closed socket ends the read with a
        // message.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            if (socket.state() != QAbstractSocket::ConnectedState) {
                error = QStringLiteral("connection closed: %1").arg(socket.errorString());
                return false;
            }
            continue;
        }
        buffer += socket.readAll();
    }
}

QByteArray RawIrcClient::waitForLine(const std::function<bool(const QByteArray&)>& match,
                                     int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QByteArray line;
    while (readLine(line, static_cast<int>(qMax<qint64>(0, deadline.remainingTime())))) {
        lines.append(line);
        // The reply echoes what follows "PING ", e.g. "PING :abc" gets "PONG :abc"; the PING line
        // is still recorded and offered to match.
        if (commandOf(line) == "PING")
            send("PONG " + line.mid(line.indexOf("PING") + 5));
        if (match(line))
            return line;
    }
    // A closed connection keeps the message readLine set; otherwise the message lists up to the
    // last eight lines of the whole session.
    if (error.isEmpty() || socket.state() == QAbstractSocket::ConnectedState) {
        error = QStringLiteral("no matching line within %1 ms; last lines:\n%2")
                    .arg(timeoutMs)
                    .arg(QString::fromUtf8(lines.mid(qMax(0, int(lines.size()) - 8)).join('\n')));
    }
    return {};
}

QByteArray RawIrcClient::waitForCommand(const QByteArray& command, int timeoutMs) {
    return waitForLine([&](const QByteArray& l) { return commandOf(l) == command; }, timeoutMs);
}

} // namespace testsupport
