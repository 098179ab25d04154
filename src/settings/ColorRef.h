#pragma once

#include <QColor>

#include <cstdint>

// A 32-bit colour reference: red in the low byte, then green, then blue, high byte 0.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ColorRef(red) | (ColorRef(green) << 8) | (ColorRef(blue) << 16);
}

inline QColor ToQColor(ColorRef color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline ColorRef FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return MakeColorRef(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()),
                        std::uint8_t(rgb.blue()));
}
