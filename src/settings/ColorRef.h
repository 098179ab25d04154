#pragma once

#include <cstdint>

// A 32-bit colour reference: red in the low byte, then green, then blue, high byte 0.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ColorRef(red) | (ColorRef(green) << 8) | (ColorRef(blue) << 16);
}
