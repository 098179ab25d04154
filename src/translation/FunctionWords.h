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
    // How many of a line's words must be the expected language's own, or, with one of them,
    // how many of its small words in all (shared ones counted, but not those the decisive
    // language uses too).
    static constexpr int kMinOwnWords = 2;
    static constexpr int kMinSmallWords = 3;

    // The language whose own word this is (compared without regard to ASCII case, with the
    // punctuation around it left out), LanguageNone for any other word.
    static std::int32_t LanguageOf(std::string_view word);
    // Whether the words (blank-separated, as the detector counts them) are plainly in the given
    // language and not in the decisive one: enough of its small words as above, and no other
    // language's own word.
    static bool Plainly(std::string_view words, std::int32_t language, std::int32_t decisive);

    // Plainly, word by word, for a caller that goes through the words anyway.
    class Tally {
    public:
        Tally(std::int32_t language, std::int32_t decisive);
        void Add(std::string_view word);
        bool Plainly() const;

    private:
        std::int32_t language;
        unsigned self;
        unsigned other;
        int own = 0;
        int shared = 0;
        bool foreign = false;
    };
};
