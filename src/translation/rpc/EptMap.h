#pragma once

#include "DataRepresentation.h"
#include "Uuid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rpc {

// Operation number of ept_map in the endpoint mapper interface (see endpointMapperInterface()).
constexpr uint16_t eptMapOpnum = 3;
// The endpoint mapper's well-known TCP port.
constexpr uint16_t endpointMapperPort = 135;

// An NDR context handle: attributes word plus UUID, 20 bytes on the wire.
struct ContextHandle {
    uint32_t attributes = 0;
    Uuid uuid;
    bool operator==(const ContextHandle&) const = default;
};

// ept_map([in, ptr] uuid_p_t object, [in, ptr] twr_p_t map_tower,
//         [in, out] ept_lookup_handle_t* entry_handle, [in] unsigned32 max_towers,
//         [out] unsigned32* num_towers, [out, ptr, size_is(max_towers),
//         length_is(*num_towers)] twr_p_t* towers, [out] error_status_t* status)
struct EptMapRequest {
    std::optional<Uuid> object;                // unique pointer; nothing = null
    std::optional<std::vector<uint8_t>> tower; // unique pointer to twr_t; nothing = null
    ContextHandle entryHandle;
    uint32_t maxTowers = 1;
};

struct EptMapResponse {
    ContextHandle entryHandle;
    std::vector<std::vector<uint8_t>> towers; // the non-null towers, in order
    uint32_t status = 0;                      // 0 or an ept status such as ept_s_not_registered
};

std::vector<uint8_t> encodeEptMapRequest(const EptMapRequest& request);
std::vector<uint8_t> encodeEptMapResponse(const EptMapResponse& response, uint32_t maxTowers);

// Bounds-checked decoders of the NDR stub data (little- or big-endian as labelled).
std::optional<EptMapRequest> decodeEptMapRequest(std::span<const uint8_t> stub,
                                                 const DataRepresentation& drep);
std::optional<EptMapResponse> decodeEptMapResponse(std::span<const uint8_t> stub,
                                                   const DataRepresentation& drep);

} // namespace rpc
