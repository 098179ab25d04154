#pragma once

#include "translation/LanguageDetector.h"
#include "translation/TranslationFlow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// An incoming line after translation, with what the user may ask about it later.
struct CTranslatedLine {
    CIncomingText text;
    // The room text the line was made from.
    std::string original;
    // The language the line was detected to be in, LanguageNone when unsure.
    std::int32_t detected = 0;
    // Whether the shown text is a translation.
    bool translated = false;
    // The error text of the step that failed; the line then shows the original.
    std::string failure;
    bool operator==(const CTranslatedLine&) const = default;
};

// The translation flow with language detection in front of it. Detection only ever saves
// steps, never adds wrong ones: an incoming line that is confidently in the read language is
// shown as it is, an outgoing line confidently in the room language is sent as it is, and a
// short or unclear line goes through the flow of the room's configured languages. With the room
// language Detect, an incoming line is translated from its detected language. A failed step
// leaves the incoming line in its original words, with the failure kept for the user. Pure apart
// from the translate and detect calls, so it runs on worker threads.
class CLineTranslation {
public:
    // decisive names the one language whose detection would change what happens to the line
    // (LanguageNone: any), so a detector may spare its extra checks for the others; expected
    // names the language the line is most likely in (the room's; LanguageNone: no guess), which a
    // detector may confirm more cheaply.
    using DetectFunction = std::function<CDetectedLanguage(
        std::string_view text, std::int32_t decisive, std::int32_t expected)>;

    // The detector of the program (libcld2).
    static DetectFunction DefaultDetector();

    // Whether an incoming line takes work off the window thread (detection or steps).
    static bool IncomingNeedsWork(const CRoomLanguages& languages);
    static CTranslatedLine Incoming(const CRoomLanguages& languages, std::int32_t type,
                                    const std::string& roomText, const TranslateFunction& translate,
                                    const DetectFunction& detect);

    static bool OutgoingNeedsWork(const CRoomLanguages& languages);
    static COutgoingText Outgoing(const CRoomLanguages& languages, std::int32_t type,
                                  const std::string& typed, const TranslateFunction& translate,
                                  const DetectFunction& detect);

    // The status of an error text of the translation client, nothing for any other text.
    static std::optional<std::uint32_t> ErrorStatus(std::string_view text);
};
