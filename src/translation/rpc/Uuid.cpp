/*
 * Parses and prints UUIDs in the 8-4-4-4-12 hex layout, and converts them to and from the 16-byte
 * little-endian form used on the wire. In that form the first three fields are byte-swapped and
 * the last eight bytes are copied in order. Also builds the syntax identifiers of the NDR transfer
 * syntax and the endpoint mapper from fixed UUID text.
 */
#include "Uuid.h"

#include <cstdio>

namespace rpc {

namespace {

// Accepts either case. -1 marks a character that is not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    // Exactly 36 characters, with hyphens only at 8, 13, 18 and 23.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return std::nullopt;
    std::array<uint8_t, 16> raw{};
    size_t out = 0;
    // Reads two digits per step. Every hyphen falls on an even offset, so no pair ever straddles
    // one, and the 32 digits fill all 16 bytes.
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const int high = hexValue(text[i]);
        const int low = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        raw[out++] = uint8_t(high * 16 + low);
        ++i;
    }
    Uuid uuid;
    // The text is in big-endian order, so the first four bytes form timeLow with the first byte
    // most significant.
    uuid.timeLow = uint32_t(raw[0]) << 24 | uint32_t(raw[1]) << 16 | uint32_t(raw[2]) << 8 | raw[3];
    uuid.timeMid = uint16_t(raw[4] << 8 | raw[5]);
    uuid.timeHiAndVersion = uint16_t(raw[6] << 8 | raw[7]);
    for (size_t i = 0; i < 8; ++i)
        uuid.clockSeqAndNode[i] = raw[8 + i];
    return uuid;
}

Uuid Uuid::fromString(std::string_view text) {
    // Text that does not parse gives a default-constructed Uuid, with no error reported.
    return parse(text).value_or(Uuid{});
}

std::string Uuid::toString() const {
    // 36 characters plus the terminator. The output is always lowercase, so uppercase input does
    // not come back unchanged.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  unsigned(timeLow), unsigned(timeMid), unsigned(timeHiAndVersion),
                  clockSeqAndNode[0], clockSeqAndNode[1], clockSeqAndNode[2], clockSeqAndNode[3],
                  clockSeqAndNode[4], clockSeqAndNode[5], clockSeqAndNode[6], clockSeqAndNode[7]);
    return text;
}

std::array<uint8_t, 16> Uuid::toLittleEndianBytes() const {
    std::array<uint8_t, 16> bytes{};
    // For example, a timeLow of 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(timeLow >> (8 * i));
    bytes[4] = uint8_t(timeMid);
    bytes[5] = uint8_t(timeMid >> 8);
    bytes[6] = uint8_t(timeHiAndVersion);
    bytes[7] = uint8_t(timeHiAndVersion >> 8);
    for (size_t i = 0; i < 8; ++i)
        bytes[8 + i] = clockSeqAndNode[i];
    return bytes;
}

// Reads 16 bytes from the pointer, so the caller must supply at least that many. This is the
// inverse of toLittleEndianBytes.
Uuid Uuid::fromLittleEndianBytes(const uint8_t* bytes) {
    Uuid uuid;
    uuid.timeLow = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24;
    uuid.timeMid = uint16_t(bytes[4] | bytes[5] << 8);
    uuid.timeHiAndVersion = uint16_t(bytes[6] | bytes[7] << 8);
    for (size_t i = 0; i < 8; ++i)
        uuid.clockSeqAndNode[i] = bytes[8 + i];
    return uuid;
}

// Parsed again on every call, unlike the cached interface identifier of the translation stub.
// Version 2.0.
SyntaxId ndrTransferSyntax() {
    return {Uuid::fromString("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0};
}

// Version 3.0, built from fixed text in the same way.
SyntaxId endpointMapperInterface() {
    return {Uuid::fromString("e1af8308-5d1f-11c9-91a4-08002b14a0fa"), 3, 0};
}

} // namespace rpc
