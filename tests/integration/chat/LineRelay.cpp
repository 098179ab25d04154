/*
 * Passes bytes between a single loopback client and an upstream connection to the server port.
 * Client data goes upstream only in whole lines, and any unfinished tail is held back. Lines given
 * to inject wait until no partial client line is held and upstream is connected, so they always
 * land between two client lines. The first accepted connection creates the upstream socket and
 * links the two sides' closing; later connections are dropped.
 */
#include "LineRelay.h"

#include <QHostAddress>

LineRelay::LineRelay(quint16 serverPort) : serverPort(serverPort) {
    connect(&server, &QTcpServer::newConnection, this, &LineRelay::accept);
}

bool LineRelay::listen() {
    return server.listen(QHostAddress::LocalHost);
}

bool LineRelay::connected() const {
    return client && upstream && upstream->state() == QAbstractSocket::ConnectedState;
}

void LineRelay::accept() {
    QTcpSocket* socket = server.nextPendingConnection();
    if (client) {
        socket->abort(); // one client
        socket->deleteLater();
        return;
    }
    client = socket;
    upstream = new QTcpSocket(this);
    connect(client, &QTcpSocket::readyRead, this, &LineRelay::fromClient);
    connect(upstream, &QTcpSocket::readyRead, this, &LineRelay::fromServer);
    // Bytes the client sends before upstream is up stay unread, because fromClient returns early;
    // running fromClient on connect passes them on and flushes waiting injections.
    connect(upstream, &QTcpSocket::connected, this, &LineRelay::fromClient);
    // Either side closing closes the other.
    connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    upstream->connectToHost(QHostAddress::LocalHost, serverPort);
}

void LineRelay::fromClient() {
    if (!client || !upstream || upstream->state() != QAbstractSocket::ConnectedState)
        return;
    partial += client->readAll();
    // Only the bytes up to the last LF go on. With partial "A\r\nB", end is 2, "A\r\n" is written
    // and "B" stays in partial.
    const qsizetype end = partial.lastIndexOf('\n');
    if (end >= 0) {
        upstream->write(partial.left(end + 1));
        partial.remove(0, end + 1);
    }
    flushInjected();
}

void LineRelay::fromServer() {
    if (client && upstream)
        client->write(upstream->readAll());
}

void LineRelay::inject(const QByteArray& line) {
    injected += line + "\r\n";
    flushInjected();
}

void LineRelay::flushInjected() {
    if (injected.isEmpty() || !partial.isEmpty() || !connected())
        return;
    upstream->write(injected);
    injected.clear();
}
