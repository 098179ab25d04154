/*
 * Puts language detection in front of the translation flow: Incoming and Outgoing use the room's
 * languages and one detect call to decide whether a line can skip its steps, and otherwise hand it
 * to TranslateIncoming or TranslateOutgoing. Incoming wraps the translate function in a
 * FailureRecorder so that an error from any step is noticed, and a line with an error is shown as
 * it came. ErrorStatus reads the status back out of such error text. WithoutDetect turns a Detect
 * room language into LanguageNone before the plain flow sees it.
 */
#include "translation/LineTranslation.h"

#include "chattypes/ChatModes.h"
#include "translation/Languages.h"

namespace {

// The status the translation server gives for a direction no engine of it serves.
constexpr std::uint32_t kNotServed = 50;

// Passes every call on and keeps the first error text among the results.
class FailureRecorder {
public:
    explicit FailureRecorder(const TranslateFunction& translate) : translate(translate) {}
    TranslateFunction Function() {
        return [this](std::int32_t direction, const std::string& text) {
            std::string result = translate(direction, text);
            // Only the first error is kept; later steps still run, taking the error text as their
            // input.
            if (failure.empty() && CLineTranslation::ErrorStatus(result))
                failure = result;
            return result;
        };
    }
    const std::string& Failure() const { return failure; }

private:
    // Held by reference, and the lambda from Function captures this, so the recorder must outlive
    // that lambda and the translate function must outlive the recorder.
    const TranslateFunction& translate;
    std::string failure;
};

// From one language through English into another, as every translation goes.
std::string Between(std::int32_t from, std::int32_t to, std::string text,
                    const TranslateFunction& translate) {
    // A negative direction skips that step, so a side that needs no step costs no call.
    if (const std::int32_t in = ToEnglishDirection(from); in >= 0)
        text = translate(in, text);
    if (const std::int32_t out = FromEnglishDirection(to); out >= 0)
        text = translate(out, text);
    return text;
}

// The line as it came (an away notice of exactly "AWAY" still reads "I'm back!").
CIncomingText AsItCame(std::int32_t type, const std::string& roomText) {
    // Empty languages make TranslateIncoming take no steps, so only the away-notice replacement
    // applies and the empty translate function is never called.
    return TranslateIncoming({}, type, roomText, {});
}

CRoomLanguages WithoutDetect(CRoomLanguages languages) {
    if (languages.roomLanguage == LanguageDetect)
        languages.roomLanguage = LanguageNone;
    return languages;
}

} // namespace

CLineTranslation::DetectFunction CLineTranslation::DefaultDetector() {
    return [](std::string_view text, std::int32_t decisive, std::int32_t expected) {
        return CLanguageDetector::Detect(text, decisive, expected);
    };
}

bool CLineTranslation::IncomingNeedsWork(const CRoomLanguages& languages) {
    if (languages.roomLanguage == LanguageDetect)
        return languages.readLanguage > 0;
    return IncomingTranslates(languages);
}

CTranslatedLine CLineTranslation::Incoming(const CRoomLanguages& languages, std::int32_t type,
                                           const std::string& roomText,
                                           const TranslateFunction& translate,
                                           const DetectFunction& detect) {
    CTranslatedLine line;
    line.original = roomText;
    // Without a translate function nothing can be translated, so the line takes the plain path;
    // WithoutDetect keeps a Detect room from being treated as a source language.
    if (!IncomingNeedsWork(languages) || !translate) {
        line.text = TranslateIncoming(WithoutDetect(languages), type, roomText, {});
        return line;
    }
    const bool detectRoom = languages.roomLanguage == LanguageDetect;
    // With Detect any result matters, so no hint is given; otherwise a match with the read
    // language is the only result that skips every step, and the room language is the likely one.
    const CDetectedLanguage found =
        !detect      ? CDetectedLanguage{}
        : detectRoom ? detect(roomText, LanguageNone, LanguageNone)
                     : detect(roomText, languages.readLanguage, languages.roomLanguage);
    if (found.confident)
        line.detected = found.language;
    if (found.confident && found.language == languages.readLanguage) {
        line.text = AsItCame(type, roomText);
        return line;
    }
    // With Detect and no confident result there is no source language to translate from.
    if (detectRoom && !found.confident) {
        line.text = AsItCame(type, roomText);
        return line;
    }
    FailureRecorder recorder(translate);
    if (detectRoom) {
        // E.g. a line detected as French with German as the read language goes French to English,
        // then English to German: two calls.
        line.text.shownText =
            Between(found.language, languages.readLanguage, roomText, recorder.Function());
        line.text.roomTextLine = languages.showRoomText;
    } else {
        line.text = TranslateIncoming(languages, type, roomText, recorder.Function());
    }
    line.translated = true;
    if (recorder.Failure().empty())
        return line;
    line.translated = false;
    // Any recorded failure throws away the whole result, even if a later step returned text.
    line.text = AsItCame(type, roomText);
    // A detected language the server has no engine for is simply not translated.
    if (!(detectRoom && ErrorStatus(recorder.Failure()) == kNotServed))
        line.failure = recorder.Failure();
    return line;
}

bool CLineTranslation::OutgoingNeedsWork(const CRoomLanguages& languages) {
    return OutgoingTranslates(WithoutDetect(languages));
}

COutgoingText CLineTranslation::Outgoing(const CRoomLanguages& languages, std::int32_t type,
                                         const std::string& typed,
                                         const TranslateFunction& translate,
                                         const DetectFunction& detect) {
    const CRoomLanguages effective = WithoutDetect(languages);
    // Away notices skip detection so TranslateOutgoing still handles their marker; detection needs
    // both input and room language set.
    if (type != MessageType::AwayNotice && effective.inputLanguage > 0 &&
        effective.roomLanguage > 0 && detect && translate) {
        // Only a confident match with the room language lets the typed text go out unchanged.
        const CDetectedLanguage found = detect(typed, effective.roomLanguage, LanguageNone);
        if (found.confident && found.language == effective.roomLanguage) {
            COutgoingText out;
            out.sentText = out.roomText = typed;
            const std::int32_t read = effective.readLanguage;
            // Only the own line may still need a translation, from the detected room language into
            // the read language.
            out.shownText = read > 0 && read != found.language
                                ? Between(found.language, read, typed, translate)
                                : typed;
            out.roomTextLine = effective.showRoomText && read > 0 && read != effective.roomLanguage;
            return out;
        }
    }
    return TranslateOutgoing(effective, type, typed, translate);
}

std::optional<std::uint32_t> CLineTranslation::ErrorStatus(std::string_view text) {
    constexpr std::string_view prefix = "Translation Error = ";
    // Accepts only the exact form that TranslationErrorText builds: the prefix, decimal digits,
    // one trailing newline.
    if (!text.starts_with(prefix) || !text.ends_with('\n'))
        return std::nullopt;
    const std::string_view digits = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    // Ten digits hold any 32-bit value and cannot overflow the 64-bit sum; the range check then
    // rejects larger values such as 4294967296.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::uint64_t status = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        status = status * 10 + std::uint64_t(c - '0');
    }
    if (status > 0xFFFFFFFFu)
        return std::nullopt;
    return std::uint32_t(status);
}
