#pragma once

#include <string>
#include <string_view>

// Apertium's stream format around plain text. Words and ordinary punctuation travel as they
// are; every character the stream format reserves, and every control character, travels inside
// a superblank ("[...]"), which each stage passes through untouched. A bare backslash-escape
// outside a superblank is not enough: lrx-proc in null-flush mode stalls on an escaped "^".
namespace apertiumformat {

// Plain UTF-8 text -> stream text, ending in an empty superblank so that the last word or
// full stop is flushed before the NUL that ends the chunk.
std::string deformat(std::string_view text);
// Stream text -> plain text: superblank brackets dropped, escapes undone.
std::string reformat(std::string_view stream);

} // namespace apertiumformat
