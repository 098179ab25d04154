/*
 * Accepts TCP clients and wraps each in an RpcConnection, turning a client away once the total
 * count, or its address's count, reaches the limit. The connections vector and the perAddress
 * counts grow together in accept() and shrink together when a connection emits finished. Each
 * connection gets its own association group number, counting up from 0x5A00.
 */
#include "RpcListener.h"

#include "ServerLog.h"

#include <QTcpSocket>

#include <algorithm>

RpcListener::RpcListener(std::vector<RpcInterface*> interfaces, RpcConnectionLimits limits,
                         size_t maxConnections, size_t maxPerAddress, QObject* parent)
    : QObject(parent), interfaces(std::move(interfaces)), limits(limits),
      maxConnections(maxConnections), maxPerAddress(maxPerAddress) {
    // Room for bursts of clients: the kernel queue holds them until they are accepted.
    server.setMaxPendingConnections(1024);
    connect(&server, &QTcpServer::newConnection, this, &RpcListener::accept);
}

bool RpcListener::listen(const QHostAddress& address, uint16_t port, QString& error) {
    // The backlog size is set before listen(), where it takes effect.
    server.setListenBacklogSize(1024);
    if (server.listen(address, port))
        return true;
    error = server.errorString();
    return false;
}

void RpcListener::close() {
    server.close();
    // Iterates a copy, so the loop does not depend on finished being handled while close() runs,
    // which would erase from connections.
    const auto ending = connections;
    for (RpcConnection* connection : ending)
        connection->close();
}

void RpcListener::accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        const bool full = connections.size() >= maxConnections;
        // value() gives 0 for an address not yet seen; counts are keyed by address alone, not
        // port.
        if (full || perAddress.value(address) >= maxPerAddress) {
            qCInfo(lcServer).noquote()
                << address + ":" + QString::number(socket->peerPort()) << "turned away: already"
                << (full ? connections.size() : perAddress.value(address))
                << (full ? "connections" : "connections from this address");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new RpcConnection(socket, interfaces, limits, nextAssocGroup++, this);
        connections.push_back(connection);
        ++perAddress[address];
        connect(connection, &RpcConnection::finished, this, [this, connection, address] {
            connections.erase(std::remove(connections.begin(), connections.end(), connection),
                              connections.end());
            // Dropping the key at zero keeps perAddress to addresses that still hold connections.
            if (--perAddress[address] == 0)
                perAddress.remove(address);
        });
    }
}
