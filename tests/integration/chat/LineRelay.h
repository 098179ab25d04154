#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback relay between one client and a real server that can slip a line of its own into
// what the client sends, between two of the client's lines. The client then speaks to the
// server on a connection where it has done something it has no command for (an OPER with the
// server's operator password), and meets the server's real answers. It runs on the test's
// event loop.
class LineRelay : public QObject {
public:
    explicit LineRelay(quint16 serverPort);

    bool listen();
    quint16 port() const { return server.serverPort(); }
    // Sends the line (CR LF added) to the server as soon as no line of the client is half
    // passed on.
    void inject(const QByteArray& line);
    bool connected() const;

private:
    void accept();
    void fromClient();
    void fromServer();
    void flushInjected();

    quint16 serverPort;
    QTcpServer server;
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray partial;  // the client's bytes after its last line end
    QByteArray injected; // lines waiting for a line boundary
};
