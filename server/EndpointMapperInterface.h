#pragma once

#include "RpcInterface.h"

#include <functional>

// The endpoint mapper (ept v3.0), answering ept_map for the one interface this server
// offers with the port it listens on; every other interface is "not registered".
class EndpointMapperInterface : public RpcInterface {
public:
    EndpointMapperInterface(rpc::SyntaxId served, std::function<uint16_t()> servicePort)
        : served(served), servicePort(std::move(servicePort)) {}

    rpc::SyntaxId syntax() const override;
    void invoke(const RpcCall& call, Reply reply) override;

private:
    const rpc::SyntaxId served;
    const std::function<uint16_t()> servicePort;
};
