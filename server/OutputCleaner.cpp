/*
 * Cleans an engine's output in one pass. Each run of blanks is judged against facts gathered once
 * from the source: which punctuation marks it spaced, its longest run of blanks, and whether it
 * began or ended with a blank. Every non-blank character is copied unchanged.
 */
#include "OutputCleaner.h"

#include <algorithm>
#include <array>

namespace outputcleaner {

namespace {

constexpr std::string_view kMarks = ".,;:?!";

// For each mark of kMarks, whether the source has a blank right before it somewhere.
std::array<bool, kMarks.size()> spacedMarks(std::string_view source) {
    std::array<bool, kMarks.size()> spaced{};
    // Starts at 1 because a character at position 0 has nothing before it.
    for (std::size_t i = 1; i < source.size(); ++i) {
        const std::size_t mark = kMarks.find(source[i]);
        if (mark != std::string_view::npos && source[i - 1] == ' ')
            spaced[mark] = true;
    }
    return spaced;
}

std::size_t longestBlankRun(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char c : text) {
        run = c == ' ' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

std::string clean(std::string_view source, std::string_view output) {
    const std::array<bool, kMarks.size()> spaced = spacedMarks(source);
    // At least 1, so a source without blanks still lets single blanks through: for "Hi." the limit
    // is 1.
    const std::size_t longestRun = std::max<std::size_t>(1, longestBlankRun(source));
    const bool keepLeading = !source.empty() && source.front() == ' ';
    const bool keepTrailing = !source.empty() && source.back() == ' ';

    std::string out;
    out.reserve(output.size());
    std::size_t i = 0;
    while (i < output.size()) {
        if (output[i] != ' ') {
            out += output[i++];
            continue;
        }
        std::size_t end = i;
        while (end < output.size() && output[end] == ' ')
            ++end;
        const std::size_t run = end - i;
        const bool atStart = out.empty();
        const bool atEnd = end == output.size();
        const std::size_t mark = atEnd ? std::string_view::npos : kMarks.find(output[end]);
        i = end;
        // A run at the very start or the very end is dropped whole unless the source had a blank
        // in that place.
        if ((atStart && !keepLeading) || (atEnd && !keepTrailing))
            continue;
        // A run before a mark the source never spaced is dropped, so "Sam ." against the source
        // "Sam." becomes "Sam.". A run at the start was already settled by keepLeading.
        if (mark != std::string_view::npos && !atStart && !spaced[mark])
            continue;
        // Any other run is cut to the source's longest: "a   b" against a source whose longest run
        // is 1 becomes "a b".
        out.append(std::min(run, longestRun), ' ');
    }
    return out;
}

} // namespace outputcleaner
