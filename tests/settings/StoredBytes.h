#pragma once

#include <QByteArray>

#include <cstdint>
#include <string_view>

// Builds expected stored-form bytes by hand, independent of the writer under test.
class StoredBytes {
public:
    StoredBytes& Int(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char(value >> shift));
        return *this;
    }
    StoredBytes& Short(std::uint16_t value) {
        bytes.append(char(value)).append(char(value >> 8));
        return *this;
    }
    StoredBytes& Byte(std::uint8_t value) {
        bytes.append(char(value));
        return *this;
    }
    // A string in its one-byte length form.
    StoredBytes& Text(std::string_view text) {
        Byte(std::uint8_t(text.size()));
        return Raw(text);
    }
    StoredBytes& Raw(std::string_view raw) {
        bytes.append(raw.data(), qsizetype(raw.size()));
        return *this;
    }
    const QByteArray& Get() const { return bytes; }

private:
    QByteArray bytes;
};
