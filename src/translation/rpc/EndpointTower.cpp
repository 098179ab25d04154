/*
 * Builds and parses the octet string of an ncacn_ip_tcp endpoint tower. The string is a
 * little-endian floor count followed by floors. Each floor is a length-prefixed left side holding
 * the protocol id, then a length-prefixed right side holding its data. encodeTcpTower always
 * writes five floors. decodeTcpTower reads at most the first five, checks each floor's ids and
 * sizes, and gives up at the first floor whose lengths run past the end.
 */
#include "EndpointTower.h"

namespace rpc {

namespace {

struct Floor {
    std::span<const uint8_t> lhs;
    std::span<const uint8_t> rhs;
};

void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putFloor(std::vector<uint8_t>& out, std::span<const uint8_t> lhs,
              std::span<const uint8_t> rhs) {
    putU16(out, uint16_t(lhs.size()));
    out.insert(out.end(), lhs.begin(), lhs.end());
    putU16(out, uint16_t(rhs.size()));
    out.insert(out.end(), rhs.begin(), rhs.end());
}

// The left side is the id, the 16 UUID bytes and the major version: 1 + 16 + 2 = 19 bytes, the
// size syntaxFromFloor insists on. The minor version goes on the right side.
void putSyntaxFloor(std::vector<uint8_t>& out, const SyntaxId& syntax) {
    std::vector<uint8_t> lhs{TowerUuid};
    const auto uuid = syntax.uuid.toLittleEndianBytes();
    lhs.insert(lhs.end(), uuid.begin(), uuid.end());
    putU16(lhs, syntax.versionMajor);
    std::vector<uint8_t> rhs;
    putU16(rhs, syntax.versionMinor);
    putFloor(out, lhs, rhs);
}

uint16_t littleU16(std::span<const uint8_t> bytes, size_t at) {
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Reads one floor at pos; false when its lengths run past the end.
bool readFloor(std::span<const uint8_t> bytes, size_t& pos, Floor& floor) {
    for (auto* side : {&floor.lhs, &floor.rhs}) {
        // pos never passes bytes.size(), so these subtractions cannot wrap and no length can read
        // past the end.
        if (bytes.size() - pos < 2)
            return false;
        const uint16_t length = littleU16(bytes, pos);
        pos += 2;
        if (bytes.size() - pos < length)
            return false;
        *side = bytes.subspan(pos, length);
        pos += length;
    }
    return true;
}

std::optional<SyntaxId> syntaxFromFloor(const Floor& floor) {
    if (floor.lhs.size() != 19 || floor.lhs[0] != TowerUuid || floor.rhs.size() != 2)
        return std::nullopt;
    SyntaxId syntax;
    syntax.uuid = Uuid::fromLittleEndianBytes(floor.lhs.data() + 1);
    syntax.versionMajor = littleU16(floor.lhs, 17);
    syntax.versionMinor = littleU16(floor.rhs, 0);
    return syntax;
}

} // namespace

std::vector<uint8_t> encodeTcpTower(const TcpTower& tower) {
    std::vector<uint8_t> out;
    putU16(out, 5);
    putSyntaxFloor(out, tower.interface);
    putSyntaxFloor(out, tower.transferSyntax);
    const uint8_t rpc[] = {TowerConnectionRpc};
    const uint8_t minor[] = {uint8_t(tower.rpcMinorVersion), uint8_t(tower.rpcMinorVersion >> 8)};
    putFloor(out, rpc, minor);
    const uint8_t tcp[] = {TowerTcp};
    // The port is written in network order, so 135 becomes 0x00, 0x87.
    const uint8_t port[] = {uint8_t(tower.port >> 8), uint8_t(tower.port)};
    putFloor(out, tcp, port);
    const uint8_t ip[] = {TowerIp};
    putFloor(out, ip, tower.ipv4);
    return out;
}

std::optional<TcpTower> decodeTcpTower(std::span<const uint8_t> bytes) {
    // Four floors are enough: a tower without the address floor decodes with ipv4 left zero, and
    // floors past the fifth are never read.
    if (bytes.size() < 2 || littleU16(bytes, 0) < 4)
        return std::nullopt;
    const uint16_t floorCount = littleU16(bytes, 0);
    size_t pos = 2;
    Floor floors[5];
    const uint16_t wanted = floorCount < 5 ? floorCount : 5;
    for (uint16_t i = 0; i < wanted; ++i)
        if (!readFloor(bytes, pos, floors[i]))
            return std::nullopt;

    TcpTower tower;
    const auto interface = syntaxFromFloor(floors[0]);
    const auto transfer = syntaxFromFloor(floors[1]);
    if (!interface || !transfer)
        return std::nullopt;
    tower.interface = *interface;
    tower.transferSyntax = *transfer;
    const Floor& rpc = floors[2];
    if (rpc.lhs.size() != 1 || rpc.lhs[0] != TowerConnectionRpc || rpc.rhs.size() != 2)
        return std::nullopt;
    tower.rpcMinorVersion = littleU16(rpc.rhs, 0);
    const Floor& tcp = floors[3];
    if (tcp.lhs.size() != 1 || tcp.lhs[0] != TowerTcp || tcp.rhs.size() != 2)
        return std::nullopt;
    // Read back in network order, matching encodeTcpTower.
    tower.port = uint16_t(tcp.rhs[0] << 8 | tcp.rhs[1]);
    // An address floor of another kind is skipped rather than rejected, which leaves ipv4 zero.
    if (wanted == 5) {
        const Floor& ip = floors[4];
        if (ip.lhs.size() == 1 && ip.lhs[0] == TowerIp && ip.rhs.size() == 4)
            for (size_t i = 0; i < 4; ++i)
                tower.ipv4[i] = ip.rhs[i];
    }
    return tower;
}

} // namespace rpc
