#include "translation/FunctionWords.h"

#include "translation/Languages.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

using Entry = std::pair<std::string_view, std::int32_t>;

// Only words that are not everyday words of another of the six languages: "la", "de", "que",
// "con", "a", "in", "no" and the like are left out, so that no language's list can claim a word of
// another. Lowercase, sorted by the table below.
constexpr auto kUnsorted = std::to_array<Entry>({
    // English
    {"the", LanguageEnglish},
    {"and", LanguageEnglish},
    {"is", LanguageEnglish},
    {"are", LanguageEnglish},
    {"were", LanguageEnglish},
    {"you", LanguageEnglish},
    {"your", LanguageEnglish},
    {"i'm", LanguageEnglish},
    {"it's", LanguageEnglish},
    {"don't", LanguageEnglish},
    {"that's", LanguageEnglish},
    {"that", LanguageEnglish},
    {"this", LanguageEnglish},
    {"with", LanguageEnglish},
    {"have", LanguageEnglish},
    {"what", LanguageEnglish},
    {"of", LanguageEnglish},
    {"to", LanguageEnglish},
    {"for", LanguageEnglish},
    {"will", LanguageEnglish},
    {"would", LanguageEnglish},
    {"my", LanguageEnglish},
    {"we", LanguageEnglish},
    {"they", LanguageEnglish},
    {"she", LanguageEnglish},
    {"it", LanguageEnglish},
    {"at", LanguageEnglish},
    {"from", LanguageEnglish},
    {"just", LanguageEnglish},
    {"but", LanguageEnglish},
    {"if", LanguageEnglish},
    {"can", LanguageEnglish},
    {"about", LanguageEnglish},
    {"there", LanguageEnglish},
    {"been", LanguageEnglish},
    {"not", LanguageEnglish},
    {"how", LanguageEnglish},
    {"why", LanguageEnglish},
    {"who", LanguageEnglish},
    {"our", LanguageEnglish},
    {"their", LanguageEnglish},
    {"them", LanguageEnglish},
    {"his", LanguageEnglish},
    {"him", LanguageEnglish},
    {"did", LanguageEnglish},
    {"does", LanguageEnglish},
    {"any", LanguageEnglish},
    {"some", LanguageEnglish},
    {"out", LanguageEnglish},
    {"yes", LanguageEnglish},
    {"because", LanguageEnglish},
    {"when", LanguageEnglish},
    {"where", LanguageEnglish},
    {"which", LanguageEnglish},
    {"really", LanguageEnglish},
    {"think", LanguageEnglish},
    {"know", LanguageEnglish},
    {"be", LanguageEnglish},
    {"get", LanguageEnglish},
    {"got", LanguageEnglish},
    {"all", LanguageEnglish},
    {"one", LanguageEnglish},
    {"hello", LanguageEnglish},
    {"thanks", LanguageEnglish},
    {"please", LanguageEnglish},
    {"should", LanguageEnglish},
    {"could", LanguageEnglish},
    {"here", LanguageEnglish},
    {"going", LanguageEnglish},
    // Spanish
    {"el", LanguageSpanish},
    {"los", LanguageSpanish},
    {"las", LanguageSpanish},
    {"pero", LanguageSpanish},
    {"muy", LanguageSpanish},
    {"también", LanguageSpanish},
    {"cuando", LanguageSpanish},
    {"hoy", LanguageSpanish},
    {"ahora", LanguageSpanish},
    {"aquí", LanguageSpanish},
    {"eso", LanguageSpanish},
    {"esto", LanguageSpanish},
    {"están", LanguageSpanish},
    {"estoy", LanguageSpanish},
    {"qué", LanguageSpanish},
    {"cómo", LanguageSpanish},
    {"dónde", LanguageSpanish},
    {"usted", LanguageSpanish},
    {"ustedes", LanguageSpanish},
    {"mis", LanguageSpanish},
    {"sus", LanguageSpanish},
    {"bueno", LanguageSpanish},
    {"gracias", LanguageSpanish},
    {"hola", LanguageSpanish},
    {"ya", LanguageSpanish},
    {"luego", LanguageSpanish},
    {"después", LanguageSpanish},
    {"siempre", LanguageSpanish},
    {"entonces", LanguageSpanish},
    {"mucho", LanguageSpanish},
    {"pues", LanguageSpanish},
    {"voy", LanguageSpanish},
    {"tienes", LanguageSpanish},
    {"tiene", LanguageSpanish},
    {"puedo", LanguageSpanish},
    {"quiero", LanguageSpanish},
    {"fue", LanguageSpanish},
    {"unos", LanguageSpanish},
    {"unas", LanguageSpanish},
    {"nosotros", LanguageSpanish},
    {"mañana", LanguageSpanish},
    {"noche", LanguageSpanish},
    {"vosotros", LanguageSpanish},
    // French
    {"des", LanguageFrench},
    {"est", LanguageFrench},
    {"et", LanguageFrench},
    {"je", LanguageFrench},
    {"une", LanguageFrench},
    {"pas", LanguageFrench},
    {"avec", LanguageFrench},
    {"pour", LanguageFrench},
    {"dans", LanguageFrench},
    {"sur", LanguageFrench},
    {"ça", LanguageFrench},
    {"c'est", LanguageFrench},
    {"j'ai", LanguageFrench},
    {"cette", LanguageFrench},
    {"mon", LanguageFrench},
    {"ses", LanguageFrench},
    {"au", LanguageFrench},
    {"aux", LanguageFrench},
    {"très", LanguageFrench},
    {"aussi", LanguageFrench},
    {"oui", LanguageFrench},
    {"merci", LanguageFrench},
    {"bonjour", LanguageFrench},
    {"salut", LanguageFrench},
    {"suis", LanguageFrench},
    {"sont", LanguageFrench},
    {"était", LanguageFrench},
    {"fait", LanguageFrench},
    {"moi", LanguageFrench},
    {"toi", LanguageFrench},
    {"leur", LanguageFrench},
    {"quand", LanguageFrench},
    {"où", LanguageFrench},
    {"donc", LanguageFrench},
    {"alors", LanguageFrench},
    {"encore", LanguageFrench},
    {"toujours", LanguageFrench},
    {"rien", LanguageFrench},
    {"chez", LanguageFrench},
    {"ici", LanguageFrench},
    {"demain", LanguageFrench},
    {"nous", LanguageFrench},
    {"vous", LanguageFrench},
    {"ils", LanguageFrench},
    {"elle", LanguageFrench},
    {"beaucoup", LanguageFrench},
    {"peut", LanguageFrench},
    {"être", LanguageFrench},
    {"d'accord", LanguageFrench},
    // German
    {"der", LanguageGerman},
    {"die", LanguageGerman},
    {"und", LanguageGerman},
    {"ist", LanguageGerman},
    {"ich", LanguageGerman},
    {"nicht", LanguageGerman},
    {"ein", LanguageGerman},
    {"eine", LanguageGerman},
    {"mit", LanguageGerman},
    {"auf", LanguageGerman},
    {"sich", LanguageGerman},
    {"auch", LanguageGerman},
    {"den", LanguageGerman},
    {"dem", LanguageGerman},
    {"zu", LanguageGerman},
    {"von", LanguageGerman},
    {"wir", LanguageGerman},
    {"ihr", LanguageGerman},
    {"sie", LanguageGerman},
    {"er", LanguageGerman},
    {"wie", LanguageGerman},
    {"aber", LanguageGerman},
    {"noch", LanguageGerman},
    {"schon", LanguageGerman},
    {"nur", LanguageGerman},
    {"jetzt", LanguageGerman},
    {"heute", LanguageGerman},
    {"bist", LanguageGerman},
    {"sind", LanguageGerman},
    {"hast", LanguageGerman},
    {"habe", LanguageGerman},
    {"haben", LanguageGerman},
    {"wird", LanguageGerman},
    {"kann", LanguageGerman},
    {"danke", LanguageGerman},
    {"hallo", LanguageGerman},
    {"nein", LanguageGerman},
    {"mich", LanguageGerman},
    {"dich", LanguageGerman},
    {"mir", LanguageGerman},
    {"dir", LanguageGerman},
    {"uns", LanguageGerman},
    {"euch", LanguageGerman},
    {"wenn", LanguageGerman},
    {"dass", LanguageGerman},
    {"oder", LanguageGerman},
    {"für", LanguageGerman},
    {"über", LanguageGerman},
    {"nach", LanguageGerman},
    {"bei", LanguageGerman},
    {"aus", LanguageGerman},
    {"sehr", LanguageGerman},
    {"doch", LanguageGerman},
    {"immer", LanguageGerman},
    {"gestern", LanguageGerman},
    {"morgen", LanguageGerman},
    {"weil", LanguageGerman},
    // Italian
    {"gli", LanguageItalian},
    {"della", LanguageItalian},
    {"dello", LanguageItalian},
    {"degli", LanguageItalian},
    {"delle", LanguageItalian},
    {"che", LanguageItalian},
    {"è", LanguageItalian},
    {"sono", LanguageItalian},
    {"siamo", LanguageItalian},
    {"ho", LanguageItalian},
    {"hai", LanguageItalian},
    {"abbiamo", LanguageItalian},
    {"anche", LanguageItalian},
    {"però", LanguageItalian},
    {"perché", LanguageItalian},
    {"questo", LanguageItalian},
    {"questa", LanguageItalian},
    {"quello", LanguageItalian},
    {"quella", LanguageItalian},
    {"molto", LanguageItalian},
    {"tutti", LanguageItalian},
    {"ancora", LanguageItalian},
    {"oggi", LanguageItalian},
    {"domani", LanguageItalian},
    {"stasera", LanguageItalian},
    {"adesso", LanguageItalian},
    {"grazie", LanguageItalian},
    {"ciao", LanguageItalian},
    {"buongiorno", LanguageItalian},
    {"bene", LanguageItalian},
    {"io", LanguageItalian},
    {"noi", LanguageItalian},
    {"voi", LanguageItalian},
    {"loro", LanguageItalian},
    {"ci", LanguageItalian},
    {"nel", LanguageItalian},
    {"nella", LanguageItalian},
    {"sul", LanguageItalian},
    {"sulla", LanguageItalian},
    {"dal", LanguageItalian},
    {"dalla", LanguageItalian},
    {"per", LanguageItalian},
    {"fatto", LanguageItalian},
    {"essere", LanguageItalian},
    {"già", LanguageItalian},
    {"più", LanguageItalian},
    {"andiamo", LanguageItalian},
    // Portuguese
    {"não", LanguagePortuguese},
    {"você", LanguagePortuguese},
    {"vocês", LanguagePortuguese},
    {"estou", LanguagePortuguese},
    {"estão", LanguagePortuguese},
    {"é", LanguagePortuguese},
    {"uma", LanguagePortuguese},
    {"na", LanguagePortuguese},
    {"em", LanguagePortuguese},
    {"com", LanguagePortuguese},
    {"muito", LanguagePortuguese},
    {"eu", LanguagePortuguese},
    {"ele", LanguagePortuguese},
    {"ela", LanguagePortuguese},
    {"eles", LanguagePortuguese},
    {"nós", LanguagePortuguese},
    {"isso", LanguagePortuguese},
    {"isto", LanguagePortuguese},
    {"agora", LanguagePortuguese},
    {"hoje", LanguagePortuguese},
    {"amanhã", LanguagePortuguese},
    {"obrigado", LanguagePortuguese},
    {"obrigada", LanguagePortuguese},
    {"olá", LanguagePortuguese},
    {"tudo", LanguagePortuguese},
    {"bem", LanguagePortuguese},
    {"sim", LanguagePortuguese},
    {"então", LanguagePortuguese},
    {"ainda", LanguagePortuguese},
    {"já", LanguagePortuguese},
    {"onde", LanguagePortuguese},
    {"quem", LanguagePortuguese},
    {"meu", LanguagePortuguese},
    {"minha", LanguagePortuguese},
    {"seu", LanguagePortuguese},
    {"tenho", LanguagePortuguese},
    {"tem", LanguagePortuguese},
    {"foi", LanguagePortuguese},
    {"vou", LanguagePortuguese},
    {"pra", LanguagePortuguese},
    {"né", LanguagePortuguese},
    {"ao", LanguagePortuguese},
    {"pelo", LanguagePortuguese},
    {"pela", LanguagePortuguese},
    {"lá", LanguagePortuguese},
});

constexpr auto kWords = [] {
    auto words = kUnsorted;
    std::sort(words.begin(), words.end());
    return words;
}();

// Punctuation around a word, ¿ and ¡ included.
bool IsEdgePunctuation(std::string_view rest) {
    static constexpr std::string_view kAscii = ".,;:!?\"()[]{}*_-";
    return kAscii.find(rest.front()) != std::string_view::npos || rest.starts_with("¿") ||
           rest.starts_with("¡");
}

std::string_view Trimmed(std::string_view word) {
    while (!word.empty() && IsEdgePunctuation(word))
        word.remove_prefix(word.starts_with("¿") || word.starts_with("¡") ? 2 : 1);
    while (!word.empty() && IsEdgePunctuation(word.substr(word.size() - 1)))
        word.remove_suffix(1);
    return word;
}

// A word on two lists would count for either language.
static_assert(std::adjacent_find(kWords.begin(), kWords.end(), [](const Entry& a, const Entry& b) {
                  return a.first == b.first;
              }) == kWords.end());

} // namespace

std::int32_t CFunctionWords::LanguageOf(std::string_view word) {
    word = Trimmed(word);
    // The longest listed word is short; anything longer is no such word.
    constexpr std::size_t kLongest = 12;
    if (word.empty() || word.size() > kLongest)
        return LanguageNone;
    std::array<char, kLongest> lower{};
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower.data(), word.size());
    const auto found =
        std::lower_bound(kWords.begin(), kWords.end(), key,
                         [](const Entry& entry, std::string_view k) { return entry.first < k; });
    return found != kWords.end() && found->first == key ? found->second : LanguageNone;
}

bool CFunctionWords::Plainly(std::string_view words, std::int32_t language) {
    int own = 0;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        const std::int32_t of = LanguageOf(words.substr(at, end - at));
        if (of != LanguageNone && of != language)
            return false;
        own += of == language ? 1 : 0;
        at = end + 1;
    }
    return own >= kMinOwnWords;
}
