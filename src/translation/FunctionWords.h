#pragma once

#include "translation/LanguageDetector.h"

#include <cstdint>
#include <string_view>

// The small everyday words (articles, pronouns, auxiliaries, greetings) that belong to one of the
// six languages alone. A line full of one language's such words and holding none of another's is
// plainly in that language, which a look-up of a few words tells far more cheaply than the
// statistical detector, whose tables are large enough that most of its cost is fetching them.
class CFunctionWords {
public:
    // How many of a line's words must be the expected language's own.
    static constexpr int kMinOwnWords = 2;

    // The language whose own word this is (compared without regard to ASCII case, with the
    // punctuation around it left out), LanguageNone for any other word.
    static std::int32_t LanguageOf(std::string_view word);
    // Whether the words (blank-separated, as the detector counts them) are plainly in the given
    // language: at least kMinOwnWords of its own words and none of another language's.
    static bool Plainly(std::string_view words, std::int32_t language);
};
