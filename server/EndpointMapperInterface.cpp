/*
 * Answers the endpoint mapper's map operation. Any other opnum is refused with a range fault, and
 * stub data that does not decode gets a bad-stub fault. A decoded request gets an encoded response
 * whose status stays "not registered" unless the asked tower matches the served interface. On a
 * match it builds one TCP tower with the served syntax, the NDR transfer syntax, the port
 * servicePort reports at call time and, for a call that arrived over IPv4, the local address.
 */
#include "EndpointMapperInterface.h"

#include "translation/rpc/EndpointTower.h"
#include "translation/rpc/EptMap.h"
#include "translation/rpc/RpcStatus.h"

rpc::SyntaxId EndpointMapperInterface::syntax() const {
    return rpc::endpointMapperInterface();
}

void EndpointMapperInterface::invoke(const RpcCall& call, Reply reply) {
    if (call.opnum != rpc::eptMapOpnum) {
        reply(RpcOutcome::failure(rpc::nca::opRangeError));
        return;
    }
    const auto request = rpc::decodeEptMapRequest(call.stub, call.drep);
    if (!request) {
        reply(RpcOutcome::failure(rpc::status::badStubData));
        return;
    }
    rpc::EptMapResponse response;
    response.status = rpc::nca::eptNotRegistered;
    // A missing tower, or one that does not decode as TCP, leaves asked empty, so the response
    // keeps the not-registered status.
    const auto asked = request->tower ? rpc::decodeTcpTower(*request->tower) : std::nullopt;
    // A client may ask for an older minor version than the one served, never a newer one.
    if (asked && asked->interface.uuid == served.uuid &&
        asked->interface.versionMajor == served.versionMajor &&
        asked->interface.versionMinor <= served.versionMinor &&
        asked->transferSyntax == rpc::ndrTransferSyntax() && request->maxTowers > 0) {
        rpc::TcpTower tower;
        tower.interface = served;
        tower.transferSyntax = rpc::ndrTransferSyntax();
        tower.port = servicePort();
        bool isIpv4 = false;
        // The address comes back as one 32-bit number, and the shifts below split it into four
        // bytes, most significant first.
        const quint32 ipv4 = call.localAddress.toIPv4Address(&isIpv4);
        if (isIpv4)
            tower.ipv4 = {uint8_t(ipv4 >> 24), uint8_t(ipv4 >> 16), uint8_t(ipv4 >> 8),
                          uint8_t(ipv4)};
        response.towers.push_back(rpc::encodeTcpTower(tower));
        response.status = 0;
    }
    reply(RpcOutcome::response(rpc::encodeEptMapResponse(response, request->maxTowers)));
}
