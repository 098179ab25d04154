#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The ten language pairs of the translation service, numbered as on the wire; every pair goes
// into or out of English. Languages are named by their two-letter ISO 639-1 codes.
namespace directions {

constexpr int32_t count = 10;

bool isValid(int32_t direction);
// "en", "es", ...; empty for an invalid direction.
std::string_view source(int32_t direction);
std::string_view target(int32_t direction);
// "en-es"; "?" for an invalid direction.
std::string name(int32_t direction);
// Accepts "en-es" (either case) or the number "0".."9".
std::optional<int32_t> parse(std::string_view text);
// The ISO 639-2 code used by some engines' data ("eng" for "en"); empty when unknown.
std::string_view threeLetterCode(std::string_view twoLetterCode);

} // namespace directions
