#pragma once

#include "DataRepresentation.h"
#include "Uuid.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rpc {

// Writes NDR (and PDU header) data: every primitive is aligned to its own size relative to
// the start of the buffer, padding bytes are zero, integers follow the chosen byte order
// (little-endian unless a test or peer asks for big-endian).
class NdrWriter {
public:
    explicit NdrWriter(DataRepresentation drep = DataRepresentation::littleEndian()) : drep(drep) {}

    void align(size_t boundary);
    void writeU8(uint8_t value) { bytes.push_back(value); }
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeU64(uint64_t value);
    void writeBytes(std::span<const uint8_t> data);
    void writeBytes(std::string_view data);
    void writeZeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    void writeUuid(const Uuid& uuid);
    void writeSyntaxId(const SyntaxId& syntax);
    // A conformant array of bytes: its maximum count, then the bytes (no trailing padding).
    void writeConformantBytes(std::span<const uint8_t> data);
    // Overwrites an already written 16-bit integer (frag_length and the like).
    void patchU16(size_t offset, uint16_t value);
    void patchU32(size_t offset, uint32_t value);

    size_t size() const { return bytes.size(); }
    // Room for this many bytes in all, so that a stub of known size is written without
    // growing its buffer on the way.
    void reserve(size_t size) { bytes.reserve(size); }
    const std::vector<uint8_t>& data() const { return bytes; }
    std::vector<uint8_t> take() { return std::move(bytes); }
    const DataRepresentation& dataRepresentation() const { return drep; }

private:
    void writeInteger(uint64_t value, size_t width);

    DataRepresentation drep;
    std::vector<uint8_t> bytes;
};

} // namespace rpc
