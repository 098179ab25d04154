#pragma once

// The public IRC parser test vectors (data/*.yaml, CC0) as C++ tables.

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

} // namespace parservectors
