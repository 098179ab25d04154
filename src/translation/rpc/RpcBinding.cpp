/*
 * Represents one ncacn_ip_tcp host that lends an association to each call. call takes an idle
 * association bound to the same interface or opens a new one, then runs the call and returns the
 * association to an idle pool of bounded size. The port comes from the string binding or, failing
 * that, from an endpoint-mapper lookup that is cached per interface. mutex guards the cached port
 * and interface and the idle list; resolving serializes lookups, so a caller that waited behind
 * another finds that caller's result in the cache.
 */
#include "RpcBinding.h"

#include "EndpointTower.h"
#include "EptMap.h"
#include "RpcLog.h"
#include "RpcStatus.h"

namespace rpc {

RpcBinding::RpcBinding(std::string host, std::optional<uint16_t> endpoint,
                       const RpcOptions& options)
    : networkAddress(std::move(host)), explicitEndpoint(endpoint), options(options),
      resolved(endpoint) {}

uint32_t RpcBinding::fromStringBinding(const std::string& text, const RpcOptions& options,
                                       std::unique_ptr<RpcBinding>& binding) {
    // Cleared first so the output holds nothing after any error return.
    binding.reset();
    StringBinding parts;
    // A non-zero parse status is passed back unchanged.
    if (const uint32_t result = StringBinding::parse(text, parts))
        return result;
    if (parts.protocolSequence != "ncacn_ip_tcp")
        return status::protseqNotSupported;
    std::optional<uint16_t> endpoint;
    if (!parts.endpoint.empty()) {
        // A non-empty endpoint must parse as a TCP port, or the binding fails.
        endpoint = tcpPortFromEndpoint(parts.endpoint);
        if (!endpoint)
            return status::invalidEndpointFormat;
    }
    // An empty network address names the local machine.
    std::string host = parts.networkAddress.empty() ? "localhost" : parts.networkAddress;
    binding.reset(new RpcBinding(std::move(host), endpoint, options));
    return status::ok;
}

std::optional<uint16_t> RpcBinding::endpoint() const {
    std::lock_guard lock(mutex);
    return resolved;
}

uint32_t RpcBinding::resolveEndpoint(const SyntaxId& interface, uint16_t& port) {
    std::lock_guard one(resolving);
    {
        std::lock_guard lock(mutex);
        // The cache counts only for the interface it was resolved for; another interface causes a
        // fresh lookup.
        if (resolved && resolvedInterface == interface) {
            port = *resolved;
            return status::ok;
        }
    }
    Association mapper(options);
    if (const uint32_t result =
            mapper.open(networkAddress, options.endpointMapperPort, endpointMapperInterface()))
        return result;

    TcpTower query;
    query.interface = interface;
    query.transferSyntax = ndrTransferSyntax();
    EptMapRequest request;
    request.object = Uuid{};
    request.tower = encodeTcpTower(query);
    // Asks for a nil object and at most four towers; the first decoded tower with a matching
    // interface and a non-zero port is cached and used.
    request.maxTowers = 4;
    RpcReply reply;
    if (const uint32_t result = mapper.call(eptMapOpnum, encodeEptMapRequest(request), reply))
        return result;
    const auto response = decodeEptMapResponse(reply.stub, reply.drep);
    if (!response)
        return status::badStubData;
    // A mapper status other than zero becomes an RPC status.
    if (response->status != 0)
        return statusFromFault(response->status);
    for (const auto& bytes : response->towers) {
        const auto tower = decodeTcpTower(bytes);
        if (tower && tower->interface == interface && tower->port != 0) {
            std::lock_guard lock(mutex);
            resolved = tower->port;
            resolvedInterface = interface;
            port = tower->port;
            return status::ok;
        }
    }
    return status::endpointNotRegistered;
}

uint32_t RpcBinding::takeAssociation(const SyntaxId& interface, std::unique_ptr<Association>& out) {
    {
        std::lock_guard lock(mutex);
        // Entries are popped from the back; each one that is bound elsewhere or unusable is
        // dropped, not put back.
        while (!idle.empty()) {
            std::unique_ptr<Association> candidate = std::move(idle.back());
            idle.pop_back();
            if (candidate->boundInterface() == interface && candidate->isUsable()) {
                out = std::move(candidate);
                return status::ok;
            }
        }
    }
    uint16_t port = 0;
    // An explicit endpoint never touches the mapper.
    if (explicitEndpoint) {
        port = *explicitEndpoint;
    } else if (const uint32_t result = resolveEndpoint(interface, port)) {
        return result;
    }
    auto association = std::make_unique<Association>(options);
    const uint32_t result = association->open(networkAddress, port, interface);
    // The cache is cleared only for mapper-resolved ports and only on serverUnavailable.
    if (result == status::serverUnavailable && !explicitEndpoint) {
        // The server may have moved to another port: ask the mapper again next time.
        std::lock_guard lock(mutex);
        resolved.reset();
    }
    if (result)
        return result;
    out = std::move(association);
    return status::ok;
}

void RpcBinding::giveBack(std::unique_ptr<Association> association) {
    // Unusable associations, and those that find the pool full at maxIdleAssociations, are dropped
    // rather than kept.
    if (!association->isUsable())
        return;
    std::lock_guard lock(mutex);
    if (idle.size() < options.maxIdleAssociations)
        idle.push_back(std::move(association));
}

uint32_t RpcBinding::call(const SyntaxId& interface, uint16_t opnum, std::span<const uint8_t> stub,
                          RpcReply& reply) {
    std::unique_ptr<Association> association;
    if (const uint32_t result = takeAssociation(interface, association))
        return result;
    const uint32_t result = association->call(opnum, stub, reply);
    // Returned even when the call failed; giveBack's usability check decides whether it is kept.
    giveBack(std::move(association));
    return result;
}

} // namespace rpc
