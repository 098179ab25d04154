/*
 * Converts text from older stored encodings into UTF-8. IsUtf8 tests validity, TextFromWindows1252
 * decodes single bytes through a 32-entry table for 0x80-0x9F, and Utf8FromUtf16Le joins surrogate
 * pairs. Utf8FromStoredBytes asks IsUtf8 first and either passes the bytes through or takes the
 * Windows-1252 path.
 */
#include "LegacyText.h"

#include <QString>
#include <QStringDecoder>

#include <array>
#include <cstdint>

bool IsUtf8(std::string_view bytes) {
    // A stateless decoder reports any invalid or truncated sequence through hasError; the decoded
    // text itself is thrown away.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

namespace {

// Windows-1252 for 0x80-0x9F; the five undefined bytes keep their C1 code points.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString TextFromWindows1252(QByteArrayView bytes) {
    // Each byte yields exactly one UTF-16 unit, so the string is sized to the input up front and
    // filled through data().
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* dst = text.data();
    for (const char c : bytes) {
        // Bytes 0x80-0x9F come from the table at index b - 0x80; every other byte is its own
        // Latin-1 code point.
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b <= 0x9F) ? QChar(windows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

std::string Utf8FromWindows1252(std::string_view bytes) {
    return TextFromWindows1252(QByteArrayView(bytes.data(), qsizetype(bytes.size()))).toStdString();
}

std::string Utf8FromStoredBytes(std::string_view bytes) {
    // Valid UTF-8, which includes pure ASCII and empty input, is returned unchanged.
    if (IsUtf8(bytes))
        return std::string(bytes);
    return Utf8FromWindows1252(bytes);
}

std::string Utf8FromUtf16Le(QByteArrayView units) {
    const auto unitAt = [&units](qsizetype i) {
        return char32_t(std::uint8_t(units[2 * i])) |
               (char32_t(std::uint8_t(units[2 * i + 1])) << 8);
    };
    QString text;
    // A trailing odd byte is ignored.
    const qsizetype count = units.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        char32_t code = unitAt(i);
        // A high surrogate followed by a low one combines into one code point and consumes both
        // units.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            // For example 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = QChar::ReplacementCharacter;
        }
        // fromUcs4 yields one or two UTF-16 units for the code point.
        text.append(QStringView(QChar::fromUcs4(code)));
    }
    return text.toStdString();
}
