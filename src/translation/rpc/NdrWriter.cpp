/*
 * Appends primitives to a growing byte vector in the byte order fixed at construction. Integers
 * pad themselves to their own width, counted from the start of the buffer, before the value. Byte
 * runs, U8 and zeros are appended with no alignment. patchU16 and patchU32 rewrite earlier
 * integers in place, so a header can be written first and its lengths filled in later.
 */
#include "NdrWriter.h"

namespace rpc {

void NdrWriter::align(size_t boundary) {
    // Rounds the size up to a multiple of the boundary with zero bytes, for example size 5 and
    // boundary 4 gives (5 + 3) / 4 * 4 = 8.
    bytes.resize((bytes.size() + boundary - 1) / boundary * boundary, 0);
}

void NdrWriter::writeInteger(uint64_t value, size_t width) {
    // Padding and value in one append: this runs for every integer of every stub and PDU.
    uint8_t out[16] = {};
    // Example: with 5 bytes written and width 4, padding is (4 - 1) % 4 = 3, so three zeros and
    // four value bytes are appended and the size becomes 12; an already aligned size gives (4 - 0)
    // % 4 = 0.
    const size_t padding = (width - bytes.size() % width) % width;
    const bool little = drep.isLittleEndian();
    for (size_t i = 0; i < width; ++i)
        out[padding + i] = uint8_t(value >> (8 * (little ? i : width - 1 - i)));
    bytes.insert(bytes.end(), out, out + padding + width);
}

void NdrWriter::writeU16(uint16_t value) {
    writeInteger(value, 2);
}
void NdrWriter::writeU32(uint32_t value) {
    writeInteger(value, 4);
}
void NdrWriter::writeU64(uint64_t value) {
    writeInteger(value, 8);
}

void NdrWriter::writeBytes(std::span<const uint8_t> data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
}

void NdrWriter::writeBytes(std::string_view data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
}

void NdrWriter::writeUuid(const Uuid& uuid) {
    writeU32(uuid.timeLow);
    writeU16(uuid.timeMid);
    writeU16(uuid.timeHiAndVersion);
    // Only the first three fields follow the byte order; these trailing bytes are copied as they
    // are.
    writeBytes(uuid.clockSeqAndNode);
}

void NdrWriter::writeSyntaxId(const SyntaxId& syntax) {
    writeUuid(syntax.uuid);
    writeU32(syntax.packedVersion());
}

void NdrWriter::writeConformantBytes(std::span<const uint8_t> data) {
    writeU32(uint32_t(data.size()));
    writeBytes(data);
}

void NdrWriter::patchU16(size_t offset, uint16_t value) {
    // An offset that does not leave room for the whole integer changes nothing, silently.
    if (offset + 2 > bytes.size())
        return;
    const bool little = drep.isLittleEndian();
    bytes[offset] = uint8_t(little ? value : value >> 8);
    bytes[offset + 1] = uint8_t(little ? value >> 8 : value);
}

void NdrWriter::patchU32(size_t offset, uint32_t value) {
    if (offset + 4 > bytes.size())
        return;
    for (size_t i = 0; i < 4; ++i) {
        const size_t shift = drep.isLittleEndian() ? i : 3 - i;
        bytes[offset + i] = uint8_t(value >> (8 * shift));
    }
}

} // namespace rpc
