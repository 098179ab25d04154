#pragma once

#include "translation/rpc/DataRepresentation.h"
#include "translation/rpc/Uuid.h"

#include <QHostAddress>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One call as a connection hands it to an interface.
struct RpcCall {
    uint16_t opnum = 0;
    std::vector<uint8_t> stub;
    rpc::DataRepresentation drep;
    QHostAddress localAddress; // where the client reached us
    std::string peer;          // "address:port" for the log
};

// What the interface answers: response stub data, or a fault with its status.
struct RpcOutcome {
    bool fault = false;
    uint32_t faultStatus = 0;
    std::vector<uint8_t> stub;

    static RpcOutcome response(std::vector<uint8_t> stub) { return {false, 0, std::move(stub)}; }
    static RpcOutcome failure(uint32_t status) { return {true, status, {}}; }
};

// An interface served by the RPC server. invoke may answer at once or later, exactly once, on
// the server's thread or on any other (an engine's worker answers from its own thread).
class RpcInterface {
public:
    using Reply = std::function<void(RpcOutcome)>;
    virtual ~RpcInterface() = default;
    virtual rpc::SyntaxId syntax() const = 0;
    virtual void invoke(const RpcCall& call, Reply reply) = 0;
};
