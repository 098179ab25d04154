#pragma once

#include "DataRepresentation.h"
#include "Uuid.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rpc {

// Reads NDR (and PDU header) data as the sender's data representation labels it: integers in
// either byte order, characters converted from EBCDIC. Every read is bounds-checked; the first
// failure (reading past the end, alignment padding past the end, a count larger than the bytes
// left) makes the reader fail for good and every later read return zero, so a decoder checks
// ok() once at the end. Alignment is relative to the start of the given data.
class NdrReader {
public:
    explicit NdrReader(std::span<const uint8_t> data,
                       DataRepresentation drep = DataRepresentation::littleEndian())
        : data(data), drep(drep) {}

    bool ok() const { return !failed; }
    void fail() { failed = true; }
    size_t position() const { return pos; }
    size_t remaining() const { return failed ? 0 : data.size() - pos; }
    bool atEnd() const { return remaining() == 0; }

    bool align(size_t boundary);
    bool skip(size_t count);
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    uint64_t readU64();
    // Raw bytes, never converted; empty (and failed) when fewer are left.
    std::span<const uint8_t> readBytes(size_t count);
    // Character data: converted from EBCDIC when the sender labels its characters so.
    std::string readChars(size_t count);
    Uuid readUuid();
    SyntaxId readSyntaxId();
    // The maximum count of a conformant array of elements of the given size; fails when the
    // array cannot fit in what is left, so callers may allocate count * elementSize safely.
    uint32_t readConformance(size_t elementSize);

    const DataRepresentation& dataRepresentation() const { return drep; }

private:
    uint64_t readInteger(size_t width);

    std::span<const uint8_t> data;
    DataRepresentation drep;
    size_t pos = 0;
    bool failed = false;
};

} // namespace rpc
