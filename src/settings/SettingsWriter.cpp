/*
 * Encodes integers little-endian byte by byte, and prefixes each string with the shortest length
 * form that fits.
 */
#include "SettingsWriter.h"

void CSettingsWriter::WriteUInt32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        WriteByte(std::uint8_t(value >> shift));
}

void CSettingsWriter::WriteUInt16(std::uint16_t value) {
    WriteByte(std::uint8_t(value));
    WriteByte(std::uint8_t(value >> 8));
}

void CSettingsWriter::WriteString(const std::string& text) {
    const std::size_t length = text.size();
    if (length < 0xFF) {
        WriteByte(std::uint8_t(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(std::uint16_t(length));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(std::uint32_t(length));
    }
    bytes.append(text.data(), qsizetype(length));
}
