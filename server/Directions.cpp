/*
 * Maps each direction code to its pair of two-letter language codes through a table indexed by the
 * code, and turns codes into names such as "en-es" and back. parse accepts a single digit, or a
 * name compared without regard to case: it lowers the text and tries each direction's name in
 * turn. threeLetterCode searches a separate table in order and gives an empty view when nothing
 * matches.
 */
#include "Directions.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace directions {

namespace {

struct Pair {
    std::string_view from;
    std::string_view to;
};

// Index = direction code.
constexpr std::array<Pair, count> pairs{{
    {"en", "es"},
    {"es", "en"},
    {"en", "fr"},
    {"fr", "en"},
    {"en", "it"},
    {"it", "en"},
    {"en", "de"},
    {"de", "en"},
    {"en", "pt"},
    {"pt", "en"},
}};

constexpr std::array<Pair, 6> isoCodes{{
    {"en", "eng"},
    {"es", "spa"},
    {"fr", "fra"},
    {"it", "ita"},
    {"de", "deu"},
    {"pt", "por"},
}};

} // namespace

bool isValid(int32_t direction) {
    return direction >= 0 && direction < count;
}

std::string_view source(int32_t direction) {
    // An invalid code yields an empty view and never indexes the table.
    return isValid(direction) ? pairs[size_t(direction)].from : std::string_view{};
}

std::string_view target(int32_t direction) {
    return isValid(direction) ? pairs[size_t(direction)].to : std::string_view{};
}

std::string name(int32_t direction) {
    if (!isValid(direction))
        return "?";
    return std::string(source(direction)) + "-" + std::string(target(direction));
}

std::optional<int32_t> parse(std::string_view text) {
    // A lone digit is taken as the code itself, so "3" gives 3. Longer numbers such as "10" fall
    // through to the name search, match no name and give nothing.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return int32_t(text[0] - '0');
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (int32_t direction = 0; direction < count; ++direction)
        if (lower == name(direction))
            return direction;
    return std::nullopt;
}

std::string_view threeLetterCode(std::string_view twoLetterCode) {
    for (const Pair& code : isoCodes)
        if (code.from == twoLetterCode)
            return code.to;
    return {};
}

} // namespace directions
