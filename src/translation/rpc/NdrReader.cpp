/*
 * Reads NDR values from a byte span in the byte order and character set the sender's data
 * representation names. Each integer read aligns to its own width. The first out-of-range read
 * sets a sticky failure, after which reads return zero or empty, so callers can read a whole
 * structure and check ok() once.
 */
#include "NdrReader.h"

#include "Ebcdic.h"

namespace rpc {

bool NdrReader::align(size_t boundary) {
    // Padding to the next multiple: pos 5 with boundary 4 gives 3, and pos 8 gives 0.
    const size_t padding = (boundary - pos % boundary) % boundary;
    return skip(padding);
}

bool NdrReader::skip(size_t count) {
    // Compared with the bytes left rather than added to pos, so a huge count cannot overflow.
    if (failed || count > data.size() - pos) {
        failed = true;
        return false;
    }
    pos += count;
    return true;
}

uint64_t NdrReader::readInteger(size_t width) {
    // align and skip spelled out: this runs for every integer of every stub and PDU.
    const size_t padding = (width - pos % width) % width;
    if (failed || padding > data.size() - pos) {
        failed = true;
        return 0;
    }
    pos += padding;
    if (width > data.size() - pos) {
        failed = true;
        return 0;
    }
    uint64_t value = 0;
    const bool little = drep.isLittleEndian();
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t(data[pos + i]) << (8 * (little ? i : width - 1 - i));
    pos += width;
    return value;
}

uint8_t NdrReader::readU8() {
    return uint8_t(readInteger(1));
}
uint16_t NdrReader::readU16() {
    return uint16_t(readInteger(2));
}
uint32_t NdrReader::readU32() {
    return uint32_t(readInteger(4));
}
uint64_t NdrReader::readU64() {
    return readInteger(8);
}

std::span<const uint8_t> NdrReader::readBytes(size_t count) {
    if (failed || count > data.size() - pos) {
        failed = true;
        return {};
    }
    const auto result = data.subspan(pos, count);
    pos += count;
    return result;
}

std::string NdrReader::readChars(size_t count) {
    const auto raw = readBytes(count);
    std::string text(raw.begin(), raw.end());
    if (drep.isEbcdic())
        for (char& c : text)
            c = char(ebcdicToLatin1(uint8_t(c)));
    return text;
}

Uuid NdrReader::readUuid() {
    Uuid uuid;
    uuid.timeLow = readU32();
    uuid.timeMid = readU16();
    uuid.timeHiAndVersion = readU16();
    const auto tail = readBytes(8);
    if (tail.size() == 8)
        for (size_t i = 0; i < 8; ++i)
            uuid.clockSeqAndNode[i] = tail[i];
    return uuid;
}

SyntaxId NdrReader::readSyntaxId() {
    // Read on its own line so that the UUID is read before the version word; the order of
    // evaluating the arguments alone would not guarantee that.
    const Uuid uuid = readUuid();
    return SyntaxId::fromPacked(uuid, readU32());
}

uint32_t NdrReader::readConformance(size_t elementSize) {
    const uint32_t count = readU32();
    // A count larger than the bytes left can hold is rejected: with 100 bytes left and 4-byte
    // elements, 26 fails and 25 passes. An elementSize of 0 skips the check.
    if (failed || (elementSize != 0 && count > remaining() / elementSize)) {
        failed = true;
        return 0;
    }
    return count;
}

} // namespace rpc
