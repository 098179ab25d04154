/*
 * Decodes the settings stream field by field: each public read first checks that enough bytes
 * remain, then builds the value from single-byte reads, so a short stream sets the sticky failed
 * flag instead of reading past the end. Strings carry a length in one of four forms; ReadLength
 * looks ahead for the wide form and otherwise rewinds to ReadShortLength, and ReadString converts
 * the counted bytes to UTF-8.
 */
#include "SettingsReader.h"

#include "LegacyText.h"

namespace {
// Second length part that announces UTF-16 text; in the plain forms it is never a valid 16-bit
// length.
constexpr std::uint16_t kWideMark = 0xFFFE;
constexpr std::uint16_t kLongMark = 0xFFFF;
} // namespace

bool CSettingsReader::Fail() {
    failed = true;
    return false;
}

bool CSettingsReader::ReadByte(std::uint8_t& value) {
    if (failed || Remaining() < 1)
        return Fail();
    value = std::uint8_t(data.at(qsizetype(position)));
    ++position;
    return true;
}

bool CSettingsReader::ReadUInt16(std::uint16_t& value) {
    std::uint8_t low = 0, high = 0;
    if (failed || Remaining() < 2)
        return Fail();
    ReadByte(low);
    ReadByte(high);
    value = std::uint16_t(low | (high << 8));
    return true;
}

bool CSettingsReader::ReadUInt32(std::uint32_t& value) {
    if (failed || Remaining() < 4)
        return Fail();
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint8_t byte = 0;
        ReadByte(byte);
        result |= std::uint32_t(byte) << shift;
    }
    value = result;
    return true;
}

bool CSettingsReader::ReadInt32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!ReadUInt32(raw))
        return false;
    value = std::int32_t(raw);
    return true;
}

// One of the three plain length forms; the wide mark is not allowed here.
bool CSettingsReader::ReadShortLength(std::uint64_t& length) {
    std::uint8_t first = 0;
    if (!ReadByte(first))
        return false;
    if (first < 0xFF) {
        length = first;
        return true;
    }
    std::uint16_t middle = 0;
    if (!ReadUInt16(middle))
        return false;
    if (middle == kWideMark)
        return Fail();
    // 0xFFFF introduces the 32-bit form; any other 16-bit value is the length itself, so FF 2C 01
    // gives 300.
    if (middle < kLongMark) {
        length = middle;
        return true;
    }
    std::uint32_t full = 0;
    if (!ReadUInt32(full))
        return false;
    length = full;
    return true;
}

bool CSettingsReader::ReadLength(std::uint64_t& length, bool& wide) {
    wide = false;
    const std::size_t start = position;
    std::uint8_t first = 0;
    std::uint16_t middle = 0;
    // Looks ahead for FF FE FF; a stream that ends inside this prefix has already failed, and any
    // other start is rewound and read again as a plain length.
    if (ReadByte(first) && first == 0xFF && ReadUInt16(middle) && middle == kWideMark) {
        wide = true;
        return ReadShortLength(length);
    }
    if (failed)
        return false;
    position = start;
    return ReadShortLength(length);
}

bool CSettingsReader::ReadString(std::string& text) {
    std::uint64_t length = 0;
    bool wide = false;
    if (!ReadLength(length, wide))
        return false;
    // Wide lengths count 16-bit units, so FF FE FF 03 announces six bytes; the bound check comes
    // before the view so nothing past the end is touched.
    const std::uint64_t byteCount = wide ? length * 2 : length;
    if (byteCount > Remaining())
        return Fail();
    const QByteArrayView bytes(data.constData() + position, qsizetype(byteCount));
    position += std::size_t(byteCount);
    if (wide)
        text = Utf8FromUtf16Le(bytes);
    else
        text = Utf8FromStoredBytes(std::string_view(bytes.data(), std::size_t(bytes.size())));
    return true;
}
