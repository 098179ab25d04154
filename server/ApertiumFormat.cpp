#include "ApertiumFormat.h"

namespace apertiumformat {

namespace {

bool isReserved(unsigned char c) {
    switch (c) {
    case '\\':
    case '[':
    case ']':
    case '^':
    case '$':
    case '@':
    case '/':
    case '<':
    case '>':
    case '{':
    case '}':
    case '~':
    case '#':
    case '*':
    case '+':
    case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

// lrx-proc waits for more input after an escaped '^' that no word follows, even inside a
// superblank ("hello [\\^]" never comes back), so a caret travels as this private-use character
// instead, and the character itself, should a text hold it, travels escaped.
constexpr std::string_view kCaretStandIn = "\xEE\x81\x9E"; // U+E05E

bool startsWithStandIn(std::string_view text, size_t i) {
    return text.substr(i, kCaretStandIn.size()) == kCaretStandIn;
}

} // namespace

std::string deformat(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 2);
    bool inBlank = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        const bool standIn = startsWithStandIn(text, i);
        const bool reserved = standIn || isReserved(c);
        if (reserved && !inBlank) {
            out += '[';
            inBlank = true;
        } else if (!reserved && inBlank) {
            out += ']';
            inBlank = false;
        }
        if (standIn) {
            out += '\\';
            out += kCaretStandIn;
            i += kCaretStandIn.size() - 1;
        } else if (c == '^') {
            out += kCaretStandIn;
        } else {
            if (reserved && c >= 0x20 && c != 0x7F)
                out += '\\';
            out += char(c);
        }
    }
    if (inBlank)
        out += ']';
    out += "[]";
    return out;
}

std::string reformat(std::string_view stream) {
    std::string out;
    out.reserve(stream.size());
    for (size_t i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        if (c == '\\' && i + 1 < stream.size()) {
            out += stream[++i];
        } else if (startsWithStandIn(stream, i)) {
            out += '^';
            i += kCaretStandIn.size() - 1;
        } else if (c != '[' && c != ']') {
            out += c;
        }
    }
    return out;
}

} // namespace apertiumformat
