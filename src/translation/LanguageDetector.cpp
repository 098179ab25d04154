#include "translation/LanguageDetector.h"

#include "translation/Cld2Library.h"
#include "translation/FunctionWords.h"
#include "translation/Languages.h"

#include <array>

namespace {

bool IsAsciiLetter(unsigned char byte) {
    return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
}

bool StartsWithNoCase(std::string_view word, std::string_view prefix) {
    if (word.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if ((IsAsciiLetter(byte) ? char(byte | 0x20) : char(byte)) != prefix[i])
            return false;
    }
    return true;
}

// Addresses, room names, @names and anything with no letter (numbers, smileys) are skipped. One
// pass over the word: every line is cut into words before it is detected.
bool Skipped(std::string_view word) {
    if (word.front() == '#')
        return true;
    bool letter = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        // "://" also covers http:// and https://.
        if (byte == '@' || (byte == ':' && word.substr(i, 3) == "://"))
            return true;
        letter = letter || IsAsciiLetter(byte) || byte >= 0x80;
    }
    return !letter || StartsWithNoCase(word, "www.");
}

// "bob: hello" and "bob, hello" address a nickname; the first word then goes.
bool AddressesNickname(std::string_view firstWord) {
    return firstWord.size() > 1 && (firstWord.back() == ':' || firstWord.back() == ',');
}

std::int32_t FromCld(CLD2::Language language) {
    switch (language) {
    case CLD2::ENGLISH:
        return LanguageEnglish;
    case CLD2::FRENCH:
        return LanguageFrench;
    case CLD2::GERMAN:
        return LanguageGerman;
    case CLD2::ITALIAN:
        return LanguageItalian;
    case CLD2::PORTUGUESE:
        return LanguagePortuguese;
    case CLD2::SPANISH:
        return LanguageSpanish;
    default:
        return LanguageNone;
    }
}

// Calls visit with each word that counts, in order: the words Words() joins.
template <class Visit> int ForEachCountedWord(std::string_view line, Visit visit) {
    int count = 0;
    bool first = true;
    const auto blank = [&line](std::size_t at) { return line[at] == ' ' || line[at] == '\t'; };
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && blank(at))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !blank(at))
            ++at;
        if (start == at)
            break;
        const std::string_view word = line.substr(start, at - start);
        const bool nickname = first && AddressesNickname(word);
        first = false;
        if (nickname || Skipped(word))
            continue;
        visit(word);
        ++count;
    }
    return count;
}

} // namespace

std::string CLanguageDetector::Words(std::string_view line, int& count) {
    std::string words;
    words.reserve(line.size());
    count = ForEachCountedWord(line, [&words](std::string_view word) {
        if (!words.empty())
            words += ' ';
        words += word;
    });
    return words;
}

namespace {

// One detection of a text that is valid UTF-8 to the library; LanguageNone when unsure.
std::int32_t ReliableLanguage(std::string_view text, int minPercent) {
    std::array<CLD2::Language, 3> languages{};
    std::array<int, 3> percents{};
    std::array<double, 3> scores{};
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    const CCld2Library::DetectCall detect = CCld2Library::Detect();
    if (!detect)
        return LanguageNone; // without the library nothing is reliable
    const CLD2::Language found =
        detect(text.data(), int(text.size()), true, nullptr, 0, languages.data(), percents.data(),
               scores.data(), nullptr, &textBytes, &reliable, &validPrefix);
    if (!reliable || languages[0] != found || percents[0] < minPercent)
        return LanguageNone;
    return FromCld(found);
}

} // namespace

CDetectedLanguage CLanguageDetector::Detect(std::string_view line, std::int32_t decisive,
                                            std::int32_t expected) {
    // Most lines of a room with a fixed language are plainly in it: told in one pass over the
    // line, before any copy of its words is made for the library.
    if (expected != LanguageNone && expected != decisive) {
        CFunctionWords::Tally tally(expected, decisive);
        if (ForEachCountedWord(line, [&tally](std::string_view word) { tally.Add(word); }) <
            kMinWords)
            return {};
        if (tally.Plainly())
            return {expected, true};
    }
    int count = 0;
    const std::string words = Words(line, count);
    if (count < kMinWords)
        return {};
    const std::int32_t language = ReliableLanguage(words, kMinPercent);
    if (language == LanguageNone)
        return {};
    if (decisive != LanguageNone && language != decisive)
        return {language, true};
    // The library names one language for a whole short text, so a line that mixes two
    // ("ok so mañana vamos a la playa, right?") can come out as either. Each half on its own
    // must not clearly be another language.
    std::size_t middle = 0;
    for (int seen = 0; seen < count / 2; ++seen)
        middle = words.find(' ', middle) + 1;
    for (const std::string_view half :
         {std::string_view(words).substr(0, middle), std::string_view(words).substr(middle)}) {
        const std::int32_t other = ReliableLanguage(half, kMinPercent);
        if (other != LanguageNone && other != language)
            return {language, false};
    }
    return {language, true};
}
