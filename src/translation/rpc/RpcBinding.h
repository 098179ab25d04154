#pragma once

#include "Association.h"
#include "RpcOptions.h"
#include "StringBinding.h"
#include "Uuid.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rpc {

// A binding handle for ncacn_ip_tcp: the server host, its endpoint (given in the string binding
// or resolved through the host's endpoint mapper at the first call and then kept for the life of
// the handle) and the associations kept open for reuse. Safe to call from several threads at
// once: each call takes an idle association of its own or opens a new one.
class RpcBinding {
public:
    // Makes a handle from a string binding. 0, invalidStringBinding, protseqNotSupported
    // (anything but ncacn_ip_tcp) or invalidEndpointFormat. Nothing is sent on the network.
    static uint32_t fromStringBinding(const std::string& text, const RpcOptions& options,
                                      std::unique_ptr<RpcBinding>& binding);

    // Calls one operation of the interface with the given NDR stub data. 0 with the reply, or
    // the status of the failure (see RpcStatus.h). A server fault gives its mapped status.
    uint32_t call(const SyntaxId& interface, uint16_t opnum, std::span<const uint8_t> stub,
                  RpcReply& reply);

    const std::string& host() const { return networkAddress; }
    // The endpoint in use: the explicit one, or the one resolved by the last call.
    std::optional<uint16_t> endpoint() const;

private:
    RpcBinding(std::string host, std::optional<uint16_t> endpoint, const RpcOptions& options);
    uint32_t resolveEndpoint(const SyntaxId& interface, uint16_t& port);
    uint32_t takeAssociation(const SyntaxId& interface, std::unique_ptr<Association>& out);
    void giveBack(std::unique_ptr<Association> association);

    const std::string networkAddress;
    const std::optional<uint16_t> explicitEndpoint; // from the string binding; never re-resolved
    const RpcOptions options;
    mutable std::mutex mutex; // guards resolved and idle
    std::mutex resolving;     // one endpoint-mapper query at a time
    std::optional<uint16_t> resolved;
    SyntaxId resolvedInterface;
    std::vector<std::unique_ptr<Association>> idle;
};

} // namespace rpc
