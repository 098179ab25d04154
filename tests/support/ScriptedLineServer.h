#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace testsupport {

// A scripted peer on 127.0.0.1: accepts one client, records every line it sends (without CR LF)
// and writes whatever the test tells it to. It runs on the test's event loop, so the code under
// test can share the thread; wait with waitForLine()/waitForClient(), which spin that loop.
//
//   ScriptedLineServer peer;
//   ASSERT_TRUE(peer.listen());
//   control->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "alice", ...);
//   ASSERT_TRUE(peer.waitForLine("NICK alice"));
//   peer.send(":srv 001 alice :Welcome");
class ScriptedLineServer : public QObject {
public:
    ScriptedLineServer();
    ~ScriptedLineServer() override;

    bool listen();
    quint16 port() const { return server.serverPort(); }

    bool waitForClient(int timeoutMs = 5000);
    bool hasClient() const { return client && client->state() == QAbstractSocket::ConnectedState; }
    // True once the client has closed its side (or never connected).
    bool waitForClientGone(int timeoutMs = 5000);

    // Writes a line and CR LF; sendRaw writes the bytes as they are.
    void send(const QByteArray& line);
    void sendRaw(const QByteArray& bytes);
    void closeClient();

    // Every line received so far, in order.
    const QList<QByteArray>& received() const { return lines; }
    // The lines received since the last call, and how many there are.
    QList<QByteArray> takeNew();
    qsizetype newCount() const { return lines.size() - taken; }
    bool waitForLine(const QByteArray& exact, int timeoutMs = 5000);
    bool waitForLineMatching(const std::function<bool(const QByteArray&)>& match,
                             int timeoutMs = 5000);
    bool waitForLineCount(qsizetype count, int timeoutMs = 5000);
    // Proves the client has sent everything it had to send until now: writes a PING with a fresh
    // token and waits for its PONG. The client handles lines in order and answers a PING at
    // once, so by then every line written to it before has been handled, with its events
    // delivered, and everything it wrote meanwhile has arrived. The PONG is not recorded. False
    // when no PONG came (the client went away, or never answers).
    bool sync(int timeoutMs = 5000);
    // Called for every line as it arrives (after it is recorded), to answer automatically.
    void setResponder(std::function<void(const QByteArray& line)> responder);

private:
    void onReadyRead();

    QTcpServer server;
    QPointer<QTcpSocket> client;
    QByteArray buffer;
    QList<QByteArray> lines;
    qsizetype taken = 0;
    std::function<void(const QByteArray&)> responder;
    QByteArray syncToken; // the PING token sync() waits for, empty when not waiting
    bool syncAnswered = false;
    int syncCount = 0;
};

} // namespace testsupport
