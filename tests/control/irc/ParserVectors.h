#pragma once

// The public IRC parser test vectors (data/*.yaml, CC0) as C++ tables.

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parservectors {

using TagList = std::vector<std::pair<const char*, const char*>>;
using TextList = std::vector<const char*>;

struct SplitVector {
    const char* input;
    TagList tags;
    const char* source;
    bool hasSource;
    const char* verb;
    TextList params;
};

struct JoinVector {
    const char* desc;
    TagList tags;
    const char* source;
    const char* verb;
    TextList params;
    TextList matches;
};

struct UserhostVector {
    const char* source;
    const char* nick;
    const char* user;
    const char* host;
};

struct MaskVector {
    const char* mask;
    TextList matches;
    TextList fails;
};

#include "ParserVectors.inc"

inline void PrintTo(const SplitVector& v, std::ostream* os) {
    *os << '"' << v.input << '"';
}
inline void PrintTo(const JoinVector& v, std::ostream* os) {
    *os << v.desc;
}
inline void PrintTo(const UserhostVector& v, std::ostream* os) {
    *os << '"' << v.source << '"';
}
inline void PrintTo(const MaskVector& v, std::ostream* os) {
    *os << '"' << v.mask << '"';
}

// A test name from a vector's text: its number, then the letters and digits of the text with
// every other run of characters as one '_', cut short.
inline std::string VectorName(std::size_t index, std::string_view text) {
    std::string name = "v" + std::to_string(index);
    bool gap = true;
    for (const char c : text) {
        if (name.size() >= 48)
            break;
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap)
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

} // namespace parservectors
