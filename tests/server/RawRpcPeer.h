#pragma once

#include "translation/rpc/Pdu.h"

#include <QTcpSocket>

#include <optional>
#include <sys/socket.h>
#include <vector>

// A blocking client that speaks PDUs byte by byte, for tests that need to send what a proper
// client never would.
class RawRpcPeer {
public:
    bool connectTo(uint16_t port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
    void send(const std::vector<uint8_t>& bytes) {
        socket.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        socket.waitForBytesWritten(5000);
    }
    void send(const rpc::Pdu& pdu) { send(rpc::encodePdu(pdu)); }

    // The next PDU, or nothing when the server closed the connection or stayed silent.
    std::optional<rpc::Pdu> receive(int timeoutMs = 5000) {
        while (true) {
            if (buffer.size() >= 16) {
                const auto bytes = std::span(reinterpret_cast<const uint8_t*>(buffer.constData()),
                                             size_t(buffer.size()));
                const auto length = rpc::peekFragmentLength(bytes.first(16));
                if (!length)
                    return std::nullopt;
                if (bytes.size() >= *length) {
                    auto pdu = rpc::decodePdu(bytes.first(*length));
                    buffer.remove(0, *length);
                    return pdu;
                }
            }
            if (socket.state() != QAbstractSocket::ConnectedState ||
                !socket.waitForReadyRead(timeoutMs))
                return std::nullopt;
            buffer += socket.readAll();
        }
    }

    // True once the server has closed the connection (within the time given).
    bool closedByServer(int timeoutMs = 5000) {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        socket.waitForReadyRead(timeoutMs);
        buffer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState ||
               socket.waitForDisconnected(timeoutMs);
    }

    // Ends the sending side and waits until the server closes its end (true when it did): by
    // then the server has read everything sent before.
    bool hangUp(int timeoutMs = 5000) {
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
        return closedByServer(timeoutMs);
    }

    QTcpSocket socket;
    QByteArray buffer;
};
