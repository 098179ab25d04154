/*
 * Runs the fixed chain of translate calls for incoming and outgoing chat text through English,
 * following the away-notice rules of the wire format. A language number at or below zero counts as
 * unset, and Step skips any step whose direction is negative. Each translate function returns the
 * text to show, and for outgoing text also the text to send, along with whether the room-text line
 * follows.
 */
#include "translation/TranslationFlow.h"

#include "translation/Languages.h"

namespace {

// One step when the table gives a direction, else the text as it is.
std::string Step(std::int32_t direction, const std::string& text,
                 const TranslateFunction& translate) {
    return direction >= 0 ? translate(direction, text) : text;
}

bool IsBareAwayNotice(std::int32_t type, const std::string& text) {
    // Only an exact "AWAY" counts; "AWAY : reason" is translated like any other text.
    return type == MessageType::AwayNotice && text == kAwayMarker;
}

} // namespace

bool IncomingTranslates(const CRoomLanguages& languages) {
    return languages.roomLanguage > 0 && languages.readLanguage > 0;
}

CIncomingText TranslateIncoming(const CRoomLanguages& languages, std::int32_t type,
                                const std::string& roomText, const TranslateFunction& translate) {
    CIncomingText result;
    std::string text = roomText;
    if (IncomingTranslates(languages)) {
        // The away check sits between the steps, so an "AWAY" that comes out of the to-English
        // step unchanged becomes the English return text before the read-language step.
        text = Step(ToEnglishDirection(languages.roomLanguage), text, translate);
        if (IsBareAwayNotice(type, text))
            text = kBackText;
        text = Step(FromEnglishDirection(languages.readLanguage), text, translate);
        result.roomTextLine =
            languages.showRoomText && languages.roomLanguage != languages.readLanguage;
    } else if (IsBareAwayNotice(type, text)) {
        text = kBackText;
    }
    result.shownText = std::move(text);
    return result;
}

bool OutgoingTranslates(const CRoomLanguages& languages) {
    if (languages.roomLanguage <= 0)
        return false;
    // A read language above 1 is enough on its own, because the own line is then put into that
    // language below.
    return languages.inputLanguage > 0 || languages.readLanguage > 1;
}

COutgoingText TranslateOutgoing(const CRoomLanguages& languages, std::int32_t type,
                                const std::string& typed, const TranslateFunction& translate) {
    COutgoingText result;
    const bool away = type == MessageType::AwayNotice;
    result.roomTextLine = languages.showRoomText && languages.readLanguage > 0 &&
                          languages.roomLanguage > 0 &&
                          languages.readLanguage != languages.roomLanguage;
    if (away && typed.empty()) {
        // The return notice is never translated; only the own line is put into the read
        // language, as any English text would be.
        result.sentText = kAwayMarker;
        std::string shown = kBackText;
        // The return text is English, so the from-English step alone puts it into the read
        // language.
        if (languages.readLanguage > 1 && languages.roomLanguage > 0)
            shown = translate(FromEnglishDirection(languages.readLanguage), shown);
        result.shownText = std::move(shown);
        result.roomText = kBackText;
        return result;
    }
    std::string sent = typed;
    std::string shown = typed;
    if (languages.inputLanguage > 0 && languages.roomLanguage > 0) {
        sent = Step(ToEnglishDirection(languages.inputLanguage), sent, translate);
        // The own line keeps the English text, so putting it into the read language below takes
        // one call.
        shown = sent;
        sent = Step(FromEnglishDirection(languages.roomLanguage), sent, translate);
    }
    if (languages.readLanguage > 1 && languages.roomLanguage > 0)
        shown = translate(FromEnglishDirection(languages.readLanguage), shown);
    if (away) {
        // The prefix is added after translation, so the marker reaches receivers untranslated.
        sent = kAwayPrefix + sent;
        shown = kAwayPrefix + shown;
    }
    result.roomText = sent;
    result.sentText = std::move(sent);
    result.shownText = std::move(shown);
    return result;
}
