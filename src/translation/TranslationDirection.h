#pragma once

#include <cstdint>

// The language pair of one translation, as the server numbers it. Every pair goes into or out
// of English.
enum TranslationDirection : int32_t {
    EnglishToSpanish = 0,
    SpanishToEnglish = 1,
    EnglishToFrench = 2,
    FrenchToEnglish = 3,
    EnglishToItalian = 4,
    ItalianToEnglish = 5,
    EnglishToGerman = 6,
    GermanToEnglish = 7,
    EnglishToPortuguese = 8,
    PortugueseToEnglish = 9,
};
