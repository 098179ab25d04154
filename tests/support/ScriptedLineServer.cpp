/*
 * Plays the server side of one TCP connection on the test's event loop: the newConnection handler
 * adopts one client, onReadyRead splits its bytes into lines, records them and passes each to the
 * responder, and send writes back. The wait helpers spin the loop through WaitFor until the
 * recorded lines or client state satisfy them. sync sets a token that onReadyRead intercepts, so
 * only one sync can be pending.
 */
#include "support/ScriptedLineServer.h"

#include "support/WaitFor.h"

namespace testsupport {

ScriptedLineServer::ScriptedLineServer() {
    connect(&server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* socket = server.nextPendingConnection();
        // A second connection while one is live is aborted at once; the live client keeps the
        // server.
        if (client) {
            socket->abort(); // one client at a time
            socket->deleteLater();
            return;
        }
        client = socket;
        // Clearing drops any partial line left by an earlier client so it cannot prefix this one's
        // first line.
        buffer.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedLineServer::onReadyRead);
        // The check keeps a late disconnect from an old socket from clearing a newer client;
        // deleteLater then also nulls the QPointer.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (client == socket)
                client = nullptr; // ready for the next client
            socket->deleteLater();
        });
    });
}

ScriptedLineServer::~ScriptedLineServer() {
    if (client)
        client->abort();
}

bool ScriptedLineServer::listen() {
    return server.listen(QHostAddress::LocalHost, 0);
}

bool ScriptedLineServer::waitForClient(int timeoutMs) {
    return WaitFor([this] { return hasClient(); }, timeoutMs);
}

bool ScriptedLineServer::waitForClientGone(int timeoutMs) {
    return WaitFor([this] { return !hasClient(); }, timeoutMs);
}

void ScriptedLineServer::send(const QByteArray& line) {
    sendRaw(line + "\r\n");
}

void ScriptedLineServer::sendRaw(const QByteArray& bytes) {
    if (client) {
        client->write(bytes);
        client->flush();
    }
}

// The flush writes pending bytes before the graceful close; client is cleared only when the
// disconnected signal arrives.
void ScriptedLineServer::closeClient() {
    if (client) {
        client->flush();
        client->disconnectFromHost();
    }
}

QList<QByteArray> ScriptedLineServer::takeNew() {
    QList<QByteArray> fresh = lines.mid(taken);
    taken = lines.size();
    return fresh;
}

bool ScriptedLineServer::waitForLine(const QByteArray& exact, int timeoutMs) {
    return waitForLineMatching([&](const QByteArray& line) { return line == exact; }, timeoutMs);
}

// Scans every line since the start, so a line that arrived before the call satisfies it at once.
bool ScriptedLineServer::waitForLineMatching(const std::function<bool(const QByteArray&)>& match,
                                             int timeoutMs) {
    return WaitFor(
        [&] {
            for (const QByteArray& line : lines) {
                if (match(line))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool ScriptedLineServer::waitForLineCount(qsizetype count, int timeoutMs) {
    return WaitFor([&] { return lines.size() >= count; }, timeoutMs);
}

bool ScriptedLineServer::sync(int timeoutMs) {
    if (!hasClient())
        return false;
    // A numbered token keeps a late PONG from an earlier sync from counting; WaitFor's result is
    // ignored because syncAnswered alone decides.
    syncToken = "parlevox-sync-" + QByteArray::number(++syncCount);
    syncAnswered = false;
    send("PING :" + syncToken);
    WaitFor([this] { return syncAnswered || !hasClient(); }, timeoutMs);
    syncToken.clear();
    return syncAnswered;
}

void ScriptedLineServer::setResponder(std::function<void(const QByteArray&)> r) {
    responder = std::move(r);
}

void ScriptedLineServer::onReadyRead() {
    buffer += client->readAll();
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Accepts both "PONG token" and "PONG srv :token"; the matching PONG is neither recorded
        // nor passed to the responder. Once syncToken is cleared, later PONGs are recorded as
        // ordinary lines.
        if (!syncToken.isEmpty() && line.startsWith("PONG ") &&
            (line.endsWith(' ' + syncToken) || line.endsWith(':' + syncToken))) {
            syncAnswered = true;
            continue;
        }
        lines.append(line);
        if (responder)
            responder(line);
    }
}

} // namespace testsupport
