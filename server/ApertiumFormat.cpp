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

} // namespace

std::string deformat(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 2);
    bool inBlank = false;
    for (unsigned char c : text) {
        const bool reserved = isReserved(c);
        if (reserved && !inBlank) {
            out += '[';
            inBlank = true;
        } else if (!reserved && inBlank) {
            out += ']';
            inBlank = false;
        }
        if (reserved && c >= 0x20 && c != 0x7F)
            out += '\\';
        out += char(c);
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
        } else if (c != '[' && c != ']') {
            out += c;
        }
    }
    return out;
}

} // namespace apertiumformat
