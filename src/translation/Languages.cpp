/*
 * Maps language codes to translation directions and names through tables indexed by the code, with
 * index 0 standing for LanguageNone. Each lookup checks the range first, so a damaged value gives
 * kNoTranslation or "None" and never reads past a table.
 */
#include "translation/Languages.h"

#include "translation/TranslationDirection.h"

#include <array>

namespace {

// The order must follow the LanguageCode values, since the code is the index.
constexpr std::array<std::int32_t, kLanguageCount> kToEnglish = {
    kNoTranslation,   kAlreadyEnglish,     FrenchToEnglish, GermanToEnglish,
    ItalianToEnglish, PortugueseToEnglish, SpanishToEnglish};
constexpr std::array<std::int32_t, kLanguageCount> kFromEnglish = {
    kNoTranslation,   kAlreadyEnglish,     EnglishToFrench, EnglishToGerman,
    EnglishToItalian, EnglishToPortuguese, EnglishToSpanish};
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "None", "English", "French", "German", "Italian", "Portuguese", "Spanish"};

bool InRange(std::int32_t language) {
    return language >= 0 && language < kLanguageCount;
}

// ASCII only: bytes outside A to Z are compared as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::int32_t ToEnglishDirection(std::int32_t language) {
    return InRange(language) ? kToEnglish[std::size_t(language)] : kNoTranslation;
}

std::int32_t FromEnglishDirection(std::int32_t language) {
    return InRange(language) ? kFromEnglish[std::size_t(language)] : kNoTranslation;
}

std::string_view LanguageName(std::int32_t language) {
    return InRange(language) ? kNames[std::size_t(language)] : kNames[0];
}

std::int32_t LanguageFromName(std::string_view name) {
    // Starts at English, so the name "None" never matches and gives LanguageNone like any unknown
    // name; "french" and "FRENCH" both give LanguageFrench.
    for (std::int32_t language = LanguageEnglish; language < kLanguageCount; ++language) {
        if (EqualIgnoringCase(name, kNames[std::size_t(language)]))
            return language;
    }
    return LanguageNone;
}
