#pragma once

#include <array>
#include <cstdint>

namespace rpc {

// The four-byte data representation label of every connection-oriented PDU (DCE 1.1, 14.1):
// byte 0 high nibble = integer order, low nibble = character set; byte 1 = floating point format.
// Bytes 2 and 3 are reserved and sent as zero.
struct DataRepresentation {
    enum IntegerOrder : uint8_t { BigEndian = 0, LittleEndian = 1 };
    enum CharacterSet : uint8_t { Ascii = 0, Ebcdic = 1 };
    enum FloatFormat : uint8_t { Ieee = 0, Vax = 1, Cray = 2, Ibm = 3 };

    std::array<uint8_t, 4> bytes{0x10, 0x00, 0x00, 0x00};

    static DataRepresentation littleEndian() { return {}; }
    static DataRepresentation bigEndian() { return DataRepresentation{{0x00, 0x00, 0x00, 0x00}}; }

    bool isLittleEndian() const { return (bytes[0] >> 4) == LittleEndian; }
    bool isEbcdic() const { return (bytes[0] & 0x0F) == Ebcdic; }
    uint8_t floatFormat() const { return bytes[1]; }
    bool operator==(const DataRepresentation&) const = default;
};

} // namespace rpc
