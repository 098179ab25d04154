#include "RpcListener.h"

#include "ServerLog.h"

#include <QTcpSocket>

#include <algorithm>

RpcListener::RpcListener(std::vector<RpcInterface*> interfaces, RpcConnectionLimits limits,
                         size_t maxConnections, QObject* parent)
    : QObject(parent), interfaces(std::move(interfaces)), limits(limits),
      maxConnections(maxConnections) {
    // Room for bursts of clients: the kernel queue holds them until they are accepted.
    server.setMaxPendingConnections(1024);
    connect(&server, &QTcpServer::newConnection, this, &RpcListener::accept);
}

bool RpcListener::listen(const QHostAddress& address, uint16_t port, QString& error) {
    server.setListenBacklogSize(1024);
    if (server.listen(address, port))
        return true;
    error = server.errorString();
    return false;
}

void RpcListener::close() {
    server.close();
    const auto ending = connections;
    for (RpcConnection* connection : ending)
        connection->close();
}

void RpcListener::accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if (connections.size() >= maxConnections) {
            qCInfo(lcServer).noquote()
                << socket->peerAddress().toString() + ":" + QString::number(socket->peerPort())
                << "turned away: already" << connections.size() << "connections";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new RpcConnection(socket, interfaces, limits, nextAssocGroup++, this);
        connections.push_back(connection);
        connect(connection, &RpcConnection::finished, this, [this, connection] {
            connections.erase(std::remove(connections.begin(), connections.end(), connection),
                              connections.end());
        });
    }
}
