/*
 * Encodes and decodes the NDR stub data of ept_map requests and responses, leaving alignment and
 * byte order to NdrWriter and NdrReader. Towers travel as conformant twr_t structures behind
 * unique pointers. In a response, the pointer referents come first as one array, and the towers
 * they point to follow in the same order.
 */
#include "EptMap.h"

#include "NdrReader.h"
#include "NdrWriter.h"

namespace rpc {

namespace {

void writeContextHandle(NdrWriter& out, const ContextHandle& handle) {
    out.writeU32(handle.attributes);
    out.writeUuid(handle.uuid);
}

ContextHandle readContextHandle(NdrReader& in) {
    ContextHandle handle;
    handle.attributes = in.readU32();
    handle.uuid = in.readUuid();
    return handle;
}

// twr_t is a conformant structure: the maximum count leads, then tower_length and the octets.
void writeTower(NdrWriter& out, const std::vector<uint8_t>& tower) {
    out.writeU32(uint32_t(tower.size()));
    out.writeU32(uint32_t(tower.size()));
    out.writeBytes(tower);
    out.align(4);
}

std::optional<std::vector<uint8_t>> readTower(NdrReader& in) {
    const uint32_t maxCount = in.readConformance(1);
    const uint32_t length = in.readU32();
    const auto octets = in.readBytes(maxCount);
    in.align(4);
    // readConformance has already checked that maxCount octets remain, and length may not exceed
    // maxCount, so copying the first length octets stays inside the span that was read.
    if (!in.ok() || length > maxCount)
        return std::nullopt;
    return std::vector<uint8_t>(octets.begin(), octets.begin() + length);
}

} // namespace

std::vector<uint8_t> encodeEptMapRequest(const EptMapRequest& request) {
    NdrWriter out;
    // A nonzero referent ID marks a present unique pointer. Using 1 and 2 here, and 3 onward in
    // the response, keeps every referent in a stub distinct.
    out.writeU32(request.object ? 1 : 0);
    if (request.object)
        out.writeUuid(*request.object);
    out.writeU32(request.tower ? 2 : 0);
    if (request.tower)
        writeTower(out, *request.tower);
    writeContextHandle(out, request.entryHandle);
    out.writeU32(request.maxTowers);
    return out.take();
}

std::vector<uint8_t> encodeEptMapResponse(const EptMapResponse& response, uint32_t maxTowers) {
    NdrWriter out;
    writeContextHandle(out, response.entryHandle);
    const auto count = uint32_t(response.towers.size());
    out.writeU32(count);
    // The maximum count is never below the actual count, which decodeEptMapResponse requires.
    out.writeU32(maxTowers < count ? count : maxTowers);
    // Offset 0 and the actual count of the varying array, then one referent per tower.
    out.writeU32(0);
    out.writeU32(count);
    for (uint32_t i = 0; i < count; ++i)
        out.writeU32(3 + i);
    for (const auto& tower : response.towers)
        writeTower(out, tower);
    out.writeU32(response.status);
    return out.take();
}

std::optional<EptMapRequest> decodeEptMapRequest(std::span<const uint8_t> stub,
                                                 const DataRepresentation& drep) {
    NdrReader in(stub, drep);
    EptMapRequest request;
    if (in.readU32() != 0)
        request.object = in.readUuid();
    if (in.readU32() != 0) {
        request.tower = readTower(in);
        if (!request.tower)
            return std::nullopt;
    }
    request.entryHandle = readContextHandle(in);
    request.maxTowers = in.readU32();
    // The reader's failure is sticky, so one check after the last read catches a short stub
    // anywhere in it.
    if (!in.ok())
        return std::nullopt;
    return request;
}

std::optional<EptMapResponse> decodeEptMapResponse(std::span<const uint8_t> stub,
                                                   const DataRepresentation& drep) {
    NdrReader in(stub, drep);
    EptMapResponse response;
    response.entryHandle = readContextHandle(in);
    const uint32_t numTowers = in.readU32();
    const uint32_t maxCount = in.readU32();
    const uint32_t offset = in.readU32();
    // Each referent takes 4 bytes, so an actual count larger than a quarter of the remaining stub
    // fails before any memory is reserved.
    const uint32_t actual = in.readConformance(4);
    if (!in.ok() || offset != 0 || actual > maxCount || actual != numTowers)
        return std::nullopt;
    std::vector<uint32_t> referents;
    referents.reserve(actual);
    for (uint32_t i = 0; i < actual; ++i)
        referents.push_back(in.readU32());
    for (uint32_t referent : referents) {
        // A null referent has no tower after it and is left out of towers.
        if (referent == 0)
            continue;
        auto tower = readTower(in);
        if (!tower)
            return std::nullopt;
        response.towers.push_back(std::move(*tower));
    }
    response.status = in.readU32();
    if (!in.ok())
        return std::nullopt;
    return response;
}

} // namespace rpc
