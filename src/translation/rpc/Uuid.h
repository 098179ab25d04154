#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

// A DCE UUID held by its fields; on the wire the first three fields follow the data
// representation's integer order and the last eight bytes are sent as they are.
struct Uuid {
    uint32_t timeLow = 0;
    uint16_t timeMid = 0;
    uint16_t timeHiAndVersion = 0;
    std::array<uint8_t, 8> clockSeqAndNode{};

    // Parses the canonical form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (either case).
    static std::optional<Uuid> parse(std::string_view text);
    // Parses a string that is known to be well formed (constants); a bad one gives the nil UUID.
    static Uuid fromString(std::string_view text);
    std::string toString() const;

    // The 16-byte little-endian form used inside endpoint-mapper towers.
    std::array<uint8_t, 16> toLittleEndianBytes() const;
    static Uuid fromLittleEndianBytes(const uint8_t* bytes);

    bool isNil() const { return *this == Uuid{}; }
    bool operator==(const Uuid&) const = default;
};

// An interface or transfer syntax: UUID plus version. On the wire the version is one 32-bit
// integer with the major version in its low 16 bits and the minor version in its high 16 bits.
struct SyntaxId {
    Uuid uuid;
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;

    uint32_t packedVersion() const {
        return uint32_t(versionMajor) | (uint32_t(versionMinor) << 16);
    }
    static SyntaxId fromPacked(const Uuid& uuid, uint32_t version) {
        return {uuid, uint16_t(version & 0xFFFF), uint16_t(version >> 16)};
    }
    bool operator==(const SyntaxId&) const = default;
};

// NDR 2.0, the only transfer syntax this runtime speaks.
SyntaxId ndrTransferSyntax();
// The endpoint mapper interface (ept), version 3.0.
SyntaxId endpointMapperInterface();

} // namespace rpc
