#pragma once

#include "DataRepresentation.h"
#include "Pdu.h"
#include "RpcOptions.h"
#include "TcpConnection.h"
#include "Uuid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rpc {

// Stub data of one reply and the data representation its sender labelled it with.
struct RpcReply {
    std::vector<uint8_t> stub;
    DataRepresentation drep;
};

// One client association: a TCP connection bound to one interface with one presentation
// context (NDR 2.0). Calls are made one at a time; a call that leaves the connection in an
// unknown state (time-out, closed, protocol error) closes it, and isUsable() then says so.
class Association {
public:
    explicit Association(RpcOptions options = {}) : options(options) {}

    // Connects and binds. 0, or: serverUnavailable (cannot connect), unknownInterface /
    // unsupportedTransferSyntax (context rejected), a bind_nak's status, protocolError.
    uint32_t open(const std::string& host, uint16_t port, const SyntaxId& interface);
    // Sends one request (in fragments of the negotiated size) and reassembles its reply.
    // 0 with reply filled, a mapped fault status, or a communication status.
    uint32_t call(uint16_t opnum, std::span<const uint8_t> stub, RpcReply& reply);

    bool isUsable() const { return connection.isUsable(); }
    const SyntaxId& boundInterface() const { return interface; }
    const std::string& peerHost() const { return host; }
    uint16_t peerPort() const { return port; }
    // Largest fragment this side sends, as negotiated in bind_ack.
    uint16_t transmitFragmentSize() const { return xmitFrag; }

private:
    uint32_t sendPdu(const Pdu& pdu, TcpConnection::Clock::time_point deadline);
    uint32_t receivePdu(Pdu& pdu, TcpConnection::Clock::time_point deadline);
    uint32_t bind(TcpConnection::Clock::time_point deadline);
    uint32_t fail(uint32_t status);

    RpcOptions options;
    TcpConnection connection;
    SyntaxId interface;
    std::string host;
    uint16_t port = 0;
    uint16_t xmitFrag = minimumFragmentSize;
    uint32_t nextCallId = 1;
};

} // namespace rpc
