#include "translation/FunctionWords.h"

#include "translation/Languages.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Per language, in code order: its own small words, which no other of the six uses every day.
// Lowercase, separated by blanks.
constexpr std::array<std::string_view, kLanguageCount> kOwnWords = {
    "",
    "the and is are were you your i'm it's don't that's that this with have what of to for will "
    "would my we they she it at from just but if can about there been not how why who our their "
    "them his him did does any some out yes because when where which really think know be get "
    "got all one hello thanks please should could here going",
    "des est et je une pas avec pour dans sur ça c'est j'ai cette mon ses au aux très aussi oui "
    "merci bonjour salut suis sont était fait moi toi leur quand où donc alors encore toujours "
    "rien chez ici demain nous vous ils elle beaucoup peut être d'accord",
    "der die und ist ich nicht ein eine mit auf sich auch den dem zu von wir ihr sie er wie aber "
    "noch schon nur jetzt heute bist sind hast habe haben wird kann danke hallo nein mich dich "
    "mir dir uns euch wenn dass oder für über nach bei aus sehr doch immer gestern morgen weil",
    "gli della dello degli delle che è sono siamo ho hai abbiamo anche però perché questo questa "
    "quello quella molto tutti ancora oggi domani stasera adesso grazie ciao buongiorno bene io "
    "noi voi loro ci nel nella sul sulla dal dalla per fatto essere già più andiamo",
    "não você vocês estou estão é uma na em com muito eu ele ela eles nós isso isto agora hoje "
    "amanhã obrigado obrigada olá tudo bem sim então ainda já onde quem meu minha seu tenho tem "
    "foi vou pra né ao pelo pela lá",
    "el los las pero muy también cuando hoy ahora aquí eso esto están estoy qué cómo dónde usted "
    "ustedes mis sus bueno gracias hola ya luego después siempre entonces mucho pues voy tienes "
    "tiene puedo quiero fue unos unas nosotros mañana noche vosotros",
};

// Per language: small words it shares with others of the six ("la", "de", "a", "in", "no").
// They say which languages a line may be in, never which one it is.
constexpr std::array<std::string_view, kLanguageCount> kSharedWords = {
    "",
    "a no me in so was an am on or do has he i die also come dove solo bin hay yo um as us",
    "la de que en un le les se te me tu si ce du il ma mais qui non y son sa a on or ou es nos "
    "bien lui hier mes ces",
    "in an am so was es die das du da man mal also bin hier um",
    "la di che il lo le un una in con per non mi ti si se ma a al del da ha ho sei come cosa "
    "quando dove solo tutto sempre ora qui lui sua vai fare i e o no so te",
    "a o os as de da do dos das que em um por para com se me te no na nos mas mais como quando "
    "todo toda sempre algo nada vamos porque está esta este ser ou e seu sua vai aqui",
    "a la de que en con por para mi si no un una lo le se te me tu su al del es nos os como toda "
    "todo todos esta está este son o y sin más mas les hay yo algo nada vamos tengo porque bien "
    "mes ha he",
};

struct WordInfo {
    // The one language whose own word it is, LanguageNone when none or several claim it.
    std::int32_t owner = LanguageNone;
    // Bit n: language n uses the word, as its own or shared.
    unsigned users = 0;
};

template <class Visit> void ForEachWord(std::string_view list, Visit visit) {
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find(' ', at), list.size());
        if (end > at)
            visit(list.substr(at, end - at));
        at = end + 1;
    }
}

// Open addressing in one block of memory, about three slots a word: a look-up costs a short hash
// and mostly one probe, where it runs for every word of nearly every line.
constexpr std::size_t kSlots = 2048;

struct Slot {
    std::string_view word; // empty: a free slot
    WordInfo info;
};
using Table = std::array<Slot, kSlots>;

std::size_t Hash(std::string_view word) {
    std::uint32_t hash = 2166136261u;
    for (const char c : word) {
        hash ^= std::uint8_t(c);
        hash *= 16777619u;
    }
    return hash;
}

WordInfo& Place(Table& table, std::string_view word) {
    for (std::size_t at = Hash(word);; ++at) {
        Slot& slot = table[at & (kSlots - 1)];
        if (slot.word.empty() || slot.word == word) {
            slot.word = word;
            return slot.info;
        }
    }
}

const WordInfo* Lookup(const Table& table, std::string_view word, std::size_t hash) {
    for (std::size_t at = hash;; ++at) {
        const Slot& slot = table[at & (kSlots - 1)];
        if (slot.word.empty())
            return nullptr;
        if (slot.word == word)
            return &slot.info;
    }
}

Table BuildTable() {
    Table table{};
    for (std::int32_t language = 0; language < kLanguageCount; ++language) {
        ForEachWord(kSharedWords[std::size_t(language)],
                    [&](std::string_view word) { Place(table, word).users |= 1u << language; });
    }
    // A word another language also uses is nobody's own, whichever list it is on.
    for (std::int32_t language = 0; language < kLanguageCount; ++language) {
        ForEachWord(kOwnWords[std::size_t(language)], [&](std::string_view word) {
            WordInfo& info = Place(table, word);
            const bool alone = (info.users & ~(1u << language)) == 0;
            info.users |= 1u << language;
            info.owner = alone ? language : LanguageNone;
        });
    }
    return table;
}

// Punctuation around a word, ¿ and ¡ apart.
constexpr std::array<bool, 256> kPunctuation = [] {
    std::array<bool, 256> marks{};
    for (const char c : std::string_view(".,;:!?\"()[]{}*_-"))
        marks[std::uint8_t(c)] = true;
    return marks;
}();

bool IsPunctuation(char c) {
    return kPunctuation[std::uint8_t(c)];
}

// The inverted marks ¿ and ¡ in UTF-8: 0xC2 and then one of these.
bool IsInvertedMark(std::string_view word) {
    return word.size() >= 2 && std::uint8_t(word[0]) == 0xC2 &&
           (std::uint8_t(word[1]) == 0xBF || std::uint8_t(word[1]) == 0xA1);
}

const WordInfo* Find(std::string_view word) {
    static const Table table = BuildTable();
    for (;;) {
        if (!word.empty() && IsPunctuation(word.front()))
            word.remove_prefix(1);
        else if (IsInvertedMark(word))
            word.remove_prefix(2);
        else
            break;
    }
    while (!word.empty() && IsPunctuation(word.back()))
        word.remove_suffix(1);
    // The longest listed word is short; anything longer is no such word.
    constexpr std::size_t kLongest = 12;
    if (word.empty() || word.size() > kLongest)
        return nullptr;
    // Lowered and hashed in one pass, as Hash() hashes.
    std::array<char, kLongest> lower{};
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        hash ^= std::uint8_t(lower[i]);
        hash *= 16777619u;
    }
    return Lookup(table, std::string_view(lower.data(), word.size()), hash);
}

} // namespace

std::int32_t CFunctionWords::LanguageOf(std::string_view word) {
    const WordInfo* info = Find(word);
    return info ? info->owner : LanguageNone;
}

bool CFunctionWords::Plainly(std::string_view words, std::int32_t language, std::int32_t decisive) {
    Tally tally(language, decisive);
    ForEachWord(words, [&tally](std::string_view word) { tally.Add(word); });
    return tally.Plainly();
}

CFunctionWords::Tally::Tally(std::int32_t language, std::int32_t decisive)
    : language(language), self(1u << language), other(decisive > 0 ? 1u << decisive : 0u) {}

void CFunctionWords::Tally::Add(std::string_view word) {
    const WordInfo* info = Find(word);
    if (!info)
        return;
    if (info->owner != LanguageNone) {
        own += info->owner == language ? 1 : 0;
        foreign = foreign || info->owner != language;
    } else if ((info->users & self) != 0 && (info->users & other) == 0) {
        ++shared;
    }
}

bool CFunctionWords::Tally::Plainly() const {
    return !foreign && (own >= kMinOwnWords || (own >= 1 && own + shared >= kMinSmallWords));
}
