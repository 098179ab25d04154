#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the detector made of one line.
struct CDetectedLanguage {
    // One of the six language codes, or LanguageNone when the line is none of them or too
    // short or unclear to tell.
    std::int32_t language = 0;
    // Whether the result is good enough to decide by: enough words and a clear, reliable score.
    bool confident = false;
    bool operator==(const CDetectedLanguage&) const = default;
};

// Tells the language of a chat line with the Compact Language Detector (libcld2). Nicknames
// addressed at the start, addresses, room names and @names are left out before counting the
// words: they say nothing about the language. Lines under kMinWords words are never confident,
// so a short line falls back to the room's configured language, and neither is a line whose
// halves read as two different languages. Safe to call from any thread.
class CLanguageDetector {
public:
    static constexpr int kMinWords = 4;
    // The share of the text, in percent, the first language must hold.
    static constexpr int kMinPercent = 80;

    // With a decisive language, the halves of a line are checked only when the whole line reads
    // as that language: for any other the answer decides nothing, and the check costs two more
    // detections. With an expected language other than the decisive one (the room's, where only
    // the reader's language would change what happens to the line), a line plainly in the
    // expected language by its small everyday words is taken as it without the library.
    static CDetectedLanguage Detect(std::string_view line, std::int32_t decisive = 0,
                                    std::int32_t expected = 0);
    // The words that count: the line without the parts named above, blanks between.
    static std::string Words(std::string_view line, int& count);
};
