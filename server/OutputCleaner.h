#pragma once

#include <string>
#include <string_view>

// Tidies what an engine gives back for one piece of text, measured against the text that went
// in: engines leave a blank before punctuation ("Sam ." for "Sam."), double blanks after a full
// stop and stray blanks at the ends. Only what the source did not have is taken away:
// - no blank before . , ; : ? ! unless the source had a blank before that mark (French
//   punctuation keeps its blanks);
// - runs of blanks no longer than the longest run in the source (at least one blank);
// - no blank at either end unless the source had one there.
// Everything else, the Spanish ¿ and ¡ included, stays as the engine gave it.
namespace outputcleaner {

std::string clean(std::string_view source, std::string_view output);

} // namespace outputcleaner
