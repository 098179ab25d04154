#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

// Produces the settings byte stream: little-endian integers and length-prefixed strings.
class CSettingsWriter {
public:
    void WriteInt32(std::int32_t value) { WriteUInt32(std::uint32_t(value)); }
    void WriteUInt32(std::uint32_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteByte(std::uint8_t value) { bytes.append(char(value)); }
    // Length below 255: one byte; up to 65533: 0xFF and 16 bits; else 0xFF, 0xFFFF and 32 bits.
    void WriteString(const std::string& text);

    const QByteArray& Bytes() const { return bytes; }

private:
    QByteArray bytes;
};
