#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Reads the settings byte stream. Every read either takes a whole field or fails without
// consuming anything useful; after the first failure every later read fails too, so a short
// or malformed stream stops where it breaks. Nothing is allocated before the bytes for it
// are known to be there.
class CSettingsReader {
public:
    // Holds its own (implicitly shared) copy, so a temporary can be passed.
    explicit CSettingsReader(QByteArray data) : data(std::move(data)) {}

    bool ReadInt32(std::int32_t& value);
    bool ReadUInt32(std::uint32_t& value);
    // Accepts the three 8-bit forms and the wide form (0xFF, 0xFFFE, a second length in 16-bit
    // characters, UTF-16LE); the result is UTF-8. 8-bit text that is not UTF-8 is taken as
    // Windows-1252, the code page older stored values were written in.
    bool ReadString(std::string& text);

    bool Failed() const { return failed; }
    std::size_t Position() const { return position; }
    std::size_t Remaining() const { return std::size_t(data.size()) - position; }

private:
    bool ReadByte(std::uint8_t& value);
    bool ReadUInt16(std::uint16_t& value);
    bool ReadLength(std::uint64_t& length, bool& wide);
    bool ReadShortLength(std::uint64_t& length);
    bool Fail();

    QByteArray data;
    std::size_t position = 0;
    bool failed = false;
};
