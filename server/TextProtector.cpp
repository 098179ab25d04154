/*
 * Splits a chat line by scanning bytes. Formatting codes at the very start, then an optional
 * "nick: " prefix, are kept as fixed pieces. The rest is cut at each formatting code and each
 * protected word, and the runs between become translatable pieces with their edge blanks split
 * off. append merges neighbours with the same flag, so the result alternates between translatable
 * and fixed text.
 */
#include "TextProtector.h"

#include <cctype>

namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isHex(unsigned char c) {
    return std::isxdigit(c) != 0;
}

// The characters RFC 2812 allows in a nickname.
bool isNickCharacter(unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("[]\\`_^{|}-").find(char(c)) != std::string_view::npos;
}

// Length of the IRC formatting code at pos (0 if none): bold, italics, underline, strike,
// monospace, reverse, reset; colour \x03[fg[,bg]] with one or two digits each; hex colour
// \x04[RRGGBB[,RRGGBB]]. Any other control character counts as a code of its own.
size_t formattingCodeLength(std::string_view text, size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == 0x03 || c == 0x04) {
        const bool hex = c == 0x04;
        const size_t width = hex ? 6 : 2;
        auto digits = [&](size_t from) {
            size_t n = 0;
            while (n < width && from + n < text.size() &&
                   (hex ? isHex(text[from + n]) : isDigit(text[from + n])))
                ++n;
            // A hex colour needs all six digits, or none are taken: "\x04ABC" is a code of length
            // 1.
            return hex && n != width ? 0 : n;
        };
        // In "\x034,12x", fg takes "4" and bg takes "12", giving length 5. A comma not followed by
        // digits is left out, and digits stop at two, so the third digit in "\x03123" is text.
        size_t end = pos + 1;
        if (const size_t fg = digits(end); fg > 0) {
            end += fg;
            if (end < text.size() && text[end] == ',')
                if (const size_t bg = digits(end + 1); bg > 0)
                    end += 1 + bg;
        }
        return end - pos;
    }
    return c < 0x20 || c == 0x7F ? 1 : 0;
}

bool startsWithAt(std::string_view text, size_t pos, std::string_view prefix) {
    if (text.size() - pos < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != prefix[i])
            return false;
    return true;
}

size_t wordEnd(std::string_view text, size_t pos) {
    while (pos < text.size() && !isBlank(text[pos]) && formattingCodeLength(text, pos) == 0)
        ++pos;
    return pos;
}

// Length of a URL, mail address or channel name starting at pos (0 if none). Closing
// punctuation at the end belongs to the sentence, not the address.
size_t protectedWordLength(std::string_view text, size_t pos) {
    // Only a word start counts: the start of the line, or a position after a blank, a control
    // code, '(' or '<'.
    if (pos > 0 && !isBlank(text[pos - 1]) && formattingCodeLength(text, pos - 1) == 0 &&
        text[pos - 1] != '(' && text[pos - 1] != '<')
        return 0;
    const size_t end = wordEnd(text, pos);
    const std::string_view word = text.substr(pos, end - pos);
    bool isProtected = false;
    for (std::string_view scheme : {"http://", "https://", "ftp://", "irc://", "ircs://", "www."})
        isProtected =
            isProtected || (startsWithAt(text, pos, scheme) && word.size() > scheme.size());
    if (word.size() > 1 && (word[0] == '#' || word[0] == '&') &&
        std::isalnum(static_cast<unsigned char>(word[1])))
        isProtected = true;
    // A mail address needs text before '@' and a '.' after it that is not the last character.
    if (const size_t at = word.find('@'); at != std::string_view::npos && at > 0 &&
                                          word.find('.', at) != std::string_view::npos &&
                                          word.find('.', at) + 1 < word.size())
        isProtected = true;
    if (!isProtected)
        return 0;
    size_t length = word.size();
    while (length > 1 &&
           std::string_view(".,;:!?)>'\"").find(word[length - 1]) != std::string_view::npos)
        --length;
    return length;
}

// "nick: " at the very start (after any formatting codes).
size_t nickPrefixLength(std::string_view text, size_t pos) {
    size_t end = pos;
    // At most 64 nick characters are read; a longer nick has no ':' in 65th place and yields 0.
    while (end < text.size() && isNickCharacter(text[end]) && end - pos < 64)
        ++end;
    if (end == pos || end + 1 >= text.size() || text[end] != ':' || !isBlank(text[end + 1]))
        return 0;
    if (isDigit(text[pos]) || text[pos] == '-')
        return 0;
    // Counts the colon, then every blank after it: "bob:  hi" gives 6.
    end += 1;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    return end - pos;
}

void append(std::vector<TextPiece>& pieces, std::string_view text, bool translate) {
    if (text.empty())
        return;
    if (!pieces.empty() && pieces.back().translate == translate)
        pieces.back().text += text;
    else
        pieces.push_back({std::string(text), translate});
}

// Blanks at the edges of a translatable run are kept apart: engines trim them.
void appendTranslatable(std::vector<TextPiece>& pieces, std::string_view run) {
    size_t first = 0;
    while (first < run.size() && isBlank(run[first]))
        ++first;
    size_t last = run.size();
    while (last > first && isBlank(run[last - 1]))
        --last;
    // append skips empty parts, so an all-blank run becomes a single fixed piece.
    append(pieces, run.substr(0, first), false);
    append(pieces, run.substr(first, last - first), true);
    append(pieces, run.substr(last), false);
}

} // namespace

std::vector<TextPiece> splitForTranslation(std::string_view text) {
    std::vector<TextPiece> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        if (const size_t code = formattingCodeLength(text, pos); code > 0) {
            append(pieces, text.substr(pos, code), false);
            pos += code;
        } else {
            break;
        }
    }
    if (const size_t nick = nickPrefixLength(text, pos); nick > 0) {
        append(pieces, text.substr(pos, nick), false);
        pos += nick;
    }
    size_t runStart = pos;
    // protectedWordLength is tried at every byte but matches only at word starts; other bytes just
    // extend the run.
    while (pos < text.size()) {
        size_t fixed = formattingCodeLength(text, pos);
        if (fixed == 0)
            fixed = protectedWordLength(text, pos);
        if (fixed == 0) {
            ++pos;
            continue;
        }
        appendTranslatable(pieces, text.substr(runStart, pos - runStart));
        append(pieces, text.substr(pos, fixed), false);
        pos += fixed;
        runStart = pos;
    }
    // An empty line yields no pieces.
    appendTranslatable(pieces, text.substr(runStart));
    return pieces;
}
