#pragma once

#include "Uuid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rpc {

// Protocol identifiers of tower floors (DCE 1.1, appendix L).
enum TowerProtocol : uint8_t {
    TowerUuid = 0x0D,          // floors 1 and 2: interface and transfer syntax
    TowerConnectionRpc = 0x0B, // floor 3: connection-oriented RPC
    TowerTcp = 0x07,           // floor 4: TCP port, big-endian
    TowerIp = 0x09,            // floor 5: IPv4 address, network order
};

// The five-floor tower of an ncacn_ip_tcp endpoint. A tower is an octet string whose integers
// are little-endian except the port and address, which are in network order. The client sends
// port 0 and address 0.0.0.0 when asking the endpoint mapper; the mapper answers with both set.
struct TcpTower {
    SyntaxId interface;
    SyntaxId transferSyntax;
    uint16_t rpcMinorVersion = 0;
    uint16_t port = 0;
    std::array<uint8_t, 4> ipv4{};

    bool operator==(const TcpTower&) const = default;
};

std::vector<uint8_t> encodeTcpTower(const TcpTower& tower);

// Decodes a tower, bounds-checked; nothing unless it holds the five floors of an ncacn_ip_tcp
// tower in order (an address floor with another protocol id, such as a host name, is accepted
// as long as the first four floors are right and leaves ipv4 zero).
std::optional<TcpTower> decodeTcpTower(std::span<const uint8_t> bytes);

} // namespace rpc
