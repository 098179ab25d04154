#pragma once

#include "RpcConnection.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <cstdint>
#include <vector>

// A TCP port that serves a set of RPC interfaces: each accepted connection becomes an
// RpcConnection of its own. Beyond the connection limit, in all or from one address, new
// clients are turned away.
class RpcListener : public QObject {
public:
    RpcListener(std::vector<RpcInterface*> interfaces, RpcConnectionLimits limits,
                size_t maxConnections, size_t maxPerAddress, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, uint16_t port, QString& error);
    uint16_t port() const { return server.serverPort(); }
    size_t connectionCount() const { return connections.size(); }
    // Stops accepting and ends every connection.
    void close();

private:
    void accept();

    QTcpServer server;
    const std::vector<RpcInterface*> interfaces;
    const RpcConnectionLimits limits;
    const size_t maxConnections;
    const size_t maxPerAddress;
    std::vector<RpcConnection*> connections;
    QHash<QString, size_t> perAddress;
    uint32_t nextAssocGroup = 0x5A00;
};
