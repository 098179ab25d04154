#pragma once

#include <string>
#include <string_view>
#include <vector>

// One piece of a chat line: text for the engine, or text that must come back exactly as it
// went in (IRC formatting codes, a leading "nick: ", URLs, mail addresses, channel names,
// blanks around the translatable text).
struct TextPiece {
    std::string text;
    bool translate = false;
    bool operator==(const TextPiece&) const = default;
};

// Splits a UTF-8 chat line into pieces; joining the pieces' texts gives the line back.
std::vector<TextPiece> splitForTranslation(std::string_view text);
