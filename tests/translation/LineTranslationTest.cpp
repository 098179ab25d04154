// Detection decisions on real chat lines, and the flow of lines with detection in front.
#include "translation/LineTranslation.h"

#include "support/RecordingTranslator.h"

#include "chattypes/ChatModes.h"
#include "translation/FunctionWords.h"
#include "translation/LanguageDetector.h"
#include "translation/Languages.h"
#include "translation/TranslationClient.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Short names for the language codes, so the table rows below stay on one line.
constexpr std::int32_t None = LanguageNone;
constexpr std::int32_t En = LanguageEnglish;
constexpr std::int32_t Fr = LanguageFrench;
constexpr std::int32_t De = LanguageGerman;
constexpr std::int32_t It = LanguageItalian;
constexpr std::int32_t Pt = LanguagePortuguese;
constexpr std::int32_t Es = LanguageSpanish;

// One detector case: name becomes the test name, line is fed to Detect, expected is the decision
// it must reach.
struct DetectRow {
    const char* name;
    const char* line;
    CDetectedLanguage expected;
};

// Makes gtest print only the row's name instead of dumping the struct's bytes when a case fails.
void PrintTo(const DetectRow& row, std::ostream* os) {
    *os << row.name;
}

class DetectionTest : public testing::TestWithParam<DetectRow> {};

// The language is compared only when a sure result is expected; for unsure rows any reported
// language passes.
TEST_P(DetectionTest, DecidesOnlyWhenSure) {
    const DetectRow& row = GetParam();
    const CDetectedLanguage found = CLanguageDetector::Detect(row.line);
    EXPECT_EQ(found.confident, row.expected.confident);
    if (row.expected.confident) {
        EXPECT_EQ(found.language, row.expected.language);
    }
}

// A sure decision for the given language.
const CDetectedLanguage Sure(std::int32_t language) {
    return {language, true};
}
// No decision; the language is None.
const CDetectedLanguage Unsure() {
    return {None, false};
}

// The name generator turns each row's name into the test name, so names must be unique and usable
// as identifiers. The rows cover plain lines, a nickname prefix and an address that must not sway
// the decision, and lines that must stay unsure: too short, mixed, unclear, in a script none of
// these languages use, or holding bytes that are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    ChatLines, DetectionTest,
    testing::Values(
        DetectRow{"English", "hello everyone, how are you doing today?", Sure(En)},
        DetectRow{"Spanish", "hola a todos, ¿cómo estáis hoy?", Sure(Es)},
        DetectRow{"French", "bonjour tout le monde, comment ça va aujourd'hui ?", Sure(Fr)},
        DetectRow{"German", "hallo zusammen, wie geht es euch heute?", Sure(De)},
        DetectRow{"Italian", "ciao a tutti, come state oggi?", Sure(It)},
        DetectRow{"Portuguese", "olá a todos, como vocês estão hoje?", Sure(Pt)},
        DetectRow{"EnglishAddressedToANickname", "sam_es: I think the meeting is at five tomorrow",
                  Sure(En)},
        DetectRow{"SpanishWithAnAddress",
                  "mira esto https://example.org/noticias/hoy es muy interesante", Sure(Es)},
        DetectRow{"ShortEnglish", "lol ok", Unsure()},
        DetectRow{"MixedSpanishAndEnglish", "ok so mañana vamos a la playa, right?", Unsure()},
        DetectRow{"MixedEnglishAndSpanish", "lol the party was amazing, nos vemos mañana amigos",
                  Unsure()},
        DetectRow{"ThreeSpanishWords", "sí, claro amigo", Unsure()},
        DetectRow{"NicknameAndAddressOnly", "bob: https://example.org/a #parlevox", Unsure()},
        DetectRow{"OnlySmileys", ":) :D ^_^ <3 xD", Unsure()},
        DetectRow{"UnclearSpanish", "me llamo Ana y vivo en Sevilla", Unsure()},
        DetectRow{"Japanese", "みなさん、こんにちは。今日はいい天気ですね。", Unsure()},
        DetectRow{"BrokenUtf8", "hello \xC3 there my \xFF friends of old", Unsure()}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows show what Words drops: a leading nickname with colon or comma, web and ftp addresses of
// any case, mail addresses, #rooms, @nicks, numbers and some smileys, while ":D" is kept. Runs of
// tabs and blanks collapse to single blanks and count gives the kept words, e.g. "bob:" gives ""
// and 0.
TEST(LanguageDetector, CountsOnlyTheWordsThatSaySomethingAboutTheLanguage) {
    const struct {
        const char* line;
        const char* words;
        int count;
    } rows[] = {
        {"bob: hello there friend", "hello there friend", 3},
        {"bob, hola", "hola", 1},
        {"see https://example.org/x and www.Example.com now", "see and now", 3},
        {"HTTP://X.ORG ok ftp://host/x", "ok", 1},
        {"mail me@example.org or #room or @sam", "mail or or", 3},
        {":) 123 :D ^_^ mañana", ":D mañana", 2},
        {"uno\tdos  tres ", "uno dos tres", 3},
        {"bob:", "", 0},
    };
    for (const auto& row : rows) {
        // Starting at -1 makes a Words that never sets count fail the count check.
        int count = -1;
        EXPECT_EQ(CLanguageDetector::Words(row.line, count), row.words) << row.line;
        EXPECT_EQ(count, row.count) << row.line;
    }
}

// Each row checks both the small-word shortcut on the cleaned words and the full Detect on the raw
// line; a plainly false row shows the decision left to the detector itself, sure or not.
TEST(LanguageDetector, TakesALinePlainlyInTheExpectedLanguageByItsSmallWords) {
    // Spanish expected (the room's) and English decisive (the reader's).
    const struct {
        const char* line;
        bool plainly;
        CDetectedLanguage expected;
    } rows[] = {
        {"hoy tengo que terminar el informe, ¿vienes luego?", true, Sure(Es)},
        {"Bueno, MAÑANA voy a la playa con mis amigos", true, Sure(Es)},
        // One word of its own, and small words it shares with others but not with English.
        {"a las cinco arreglo la bicicleta de mi hermano", true, Sure(Es)},
        // An English word of its own: the library decides, and it reads English.
        {"I think the meeting is at five tomorrow, hoy no", false, Sure(En)},
        {"see you all tomorrow at the meeting", false, Sure(En)},
        // A Portuguese word of its own rules the shortcut out.
        {"hoy não vou porque estou cansado", false, Sure(Pt)},
        // Too short to be sure, whatever its words.
        {"hola, ¿qué tal?", false, Unsure()},
    };
    for (const auto& row : rows) {
        int count = 0;
        const std::string words = CLanguageDetector::Words(row.line, count);
        // Plainly takes the expected language before the decisive one, while Detect below is given
        // English first and Spanish second.
        EXPECT_EQ(CFunctionWords::Plainly(words, Es, En), row.plainly) << row.line;
        const CDetectedLanguage found = CLanguageDetector::Detect(row.line, En, Es);
        EXPECT_EQ(found.confident, row.expected.confident) << row.line;
        if (row.expected.confident) {
            EXPECT_EQ(found.language, row.expected.language) << row.line;
        }
    }
    // Shared small words the decisive language uses too say nothing.
    EXPECT_FALSE(CFunctionWords::Plainly("las chicas no para", Es, En));
    EXPECT_TRUE(CFunctionWords::Plainly("las chicas no para", Es, Fr));
    // Punctuation and capitals do not hide a word's language, while "la", shared by several
    // languages, belongs to none.
    EXPECT_EQ(CFunctionWords::LanguageOf("¿Qué?"), Es);
    EXPECT_EQ(CFunctionWords::LanguageOf("The"), En);
    EXPECT_EQ(CFunctionWords::LanguageOf("la"), None);
}

// The detector a test dictates: every line is in the given language, confidently or not.
CLineTranslation::DetectFunction Says(std::int32_t language, bool confident = true) {
    // Ignores the line and both languages, so each test fixes the detection outright.
    return [language, confident](std::string_view, std::int32_t, std::int32_t) {
        return CDetectedLanguage{language, confident};
    };
}

} // namespace

// In the languages triple the read language comes second and the room's third; a line detected as
// the read language gives no translator call and keeps its text.
TEST(IncomingWithDetection, ALineInTheReadLanguageIsShownAsItCame) {
    testsupport::RecordingTranslator translator;
    // A Spanish room read in English; the English line of a mixed room needs no call.
    const CTranslatedLine line =
        CLineTranslation::Incoming({En, En, Es, true}, 0, "see you all tomorrow at the meeting",
                                   translator.Function(), CLineTranslation::DefaultDetector());
    EXPECT_EQ(line.text.shownText, "see you all tomorrow at the meeting");
    EXPECT_FALSE(line.text.roomTextLine);
    EXPECT_FALSE(line.translated);
    EXPECT_EQ(line.detected, En);
    EXPECT_TRUE(translator.Steps().empty());
}

struct FlowRow {
    const char* name;
    CRoomLanguages languages;
    CDetectedLanguage detected;
    std::vector<std::string> steps;
    std::string shown;
    bool roomTextLine;
};

TEST(IncomingWithDetection, FallsBackToTheRoomLanguageOrTranslatesFromTheDetectedOne) {
    // Each marker shows one step, so "{2}{1}hola" means step 2 ran on step 1's output. In these
    // rows roomTextLine is true only where a step ran and the fourth value is true. In a Detect
    // room an unsure detection, the read language itself, or no read language leaves the line
    // untouched.
    const std::vector<FlowRow> rows = {
        // Unsure: as the room's configured languages say, two steps.
        {"unsure", {En, En, Es, true}, Unsure(), {"1:hola"}, "{1}hola", true},
        // Sure of another language than the read one: the room's flow as well.
        {"sure of the room language",
         {En, Fr, Es, false},
         Sure(Es),
         {"1:hola", "2:{1}hola"},
         "{2}{1}hola",
         false},
        // Detect: from the detected language (Portuguese, code 9) into the read one.
        {"detect",
         {En, Fr, LanguageDetect, true},
         Sure(Pt),
         {"9:hola", "2:{9}hola"},
         "{2}{9}hola",
         true},
        {"detect unsure", {En, Fr, LanguageDetect, true}, Unsure(), {}, "hola", false},
        {"detect read language", {Fr, Fr, LanguageDetect, true}, Sure(Fr), {}, "hola", false},
        {"detect without read language",
         {None, None, LanguageDetect, true},
         Sure(Es),
         {},
         "hola",
         false},
    };
    for (const FlowRow& row : rows) {
        // A fresh translator per row keeps each row's recorded steps apart.
        testsupport::RecordingTranslator translator;
        const CTranslatedLine line =
            CLineTranslation::Incoming(row.languages, 0, "hola", translator.Function(),
                                       Says(row.detected.language, row.detected.confident));
        EXPECT_EQ(translator.Steps(), row.steps) << row.name;
        EXPECT_EQ(line.text.shownText, row.shown) << row.name;
        EXPECT_EQ(line.text.roomTextLine, row.roomTextLine) << row.name;
        // translated must be true exactly when at least one step was made.
        EXPECT_EQ(line.translated, !row.steps.empty()) << row.name;
    }
}

TEST(IncomingWithDetection, AFailedStepLeavesTheOriginalAndKeepsTheReason) {
    testsupport::RecordingTranslator translator;
    const std::string error = TranslationErrorText(1722);
    // Every step now answers the error text, so the line keeps its original words and the text
    // comes back as failure.
    translator.SetFailure(error);
    const CTranslatedLine line =
        CLineTranslation::Incoming({En, En, Es, true}, 0, "hola", translator.Function(), Says(Es));
    EXPECT_EQ(line.text.shownText, "hola");
    EXPECT_FALSE(line.text.roomTextLine);
    EXPECT_FALSE(line.translated);
    EXPECT_EQ(line.failure, error);
    // A direction the server does not serve for a detected language is no failure: the line
    // simply stays as it came.
    translator.SetFailure(TranslationErrorText(50));
    const CTranslatedLine unserved = CLineTranslation::Incoming(
        {En, En, LanguageDetect, false}, 0, "olá", translator.Function(), Says(Pt));
    EXPECT_EQ(unserved.text.shownText, "olá");
    EXPECT_TRUE(unserved.failure.empty());
    EXPECT_EQ(unserved.detected, Pt);
}

// With the room's language detected, the text is sent as typed, but the user's own line is still
// stepped into the read language.
TEST(OutgoingWithDetection, ALineAlreadyInTheRoomLanguageIsSentAsTyped) {
    testsupport::RecordingTranslator translator;
    // Typing Spanish in a Spanish room with input English and read French.
    const COutgoingText out = CLineTranslation::Outgoing({En, Fr, Es, true}, 0, "hola amigos",
                                                         translator.Function(), Says(Es));
    EXPECT_EQ(out.sentText, "hola amigos");
    EXPECT_EQ(out.roomText, "hola amigos");
    EXPECT_TRUE(out.roomTextLine);
    // The own line still reads French: from Spanish through English.
    EXPECT_EQ(translator.Steps(), (std::vector<std::string>{"1:hola amigos", "2:{1}hola amigos"}));
    EXPECT_EQ(out.shownText, "{2}{1}hola amigos");

    // Unsure, another language, an away notice or a Detect room: the flow as before.
    const struct {
        CRoomLanguages languages;
        std::int32_t type;
        CDetectedLanguage detected;
        std::string sent;
    } rows[] = {
        {{En, En, Es, false}, 0, Unsure(), "{0}hello"},
        {{En, En, Es, false}, 0, Sure(En), "{0}hello"},
        {{En, En, Es, false}, MessageType::AwayNotice, Sure(Es), "AWAY : {0}hello"},
        {{En, En, LanguageDetect, false}, 0, Sure(Es), "hello"},
    };
    for (const auto& row : rows) {
        const COutgoingText flow =
            CLineTranslation::Outgoing(row.languages, row.type, "hello", translator.Function(),
                                       Says(row.detected.language, row.detected.confident));
        EXPECT_EQ(flow.sentText, row.sent);
    }
}

TEST(LineTranslation, ErrorStatusReadsOnlyTheClientsErrorText) {
    // Round trips hold from small codes up to the largest 32-bit value.
    EXPECT_EQ(CLineTranslation::ErrorStatus(TranslationErrorText(1722)), 1722u);
    EXPECT_EQ(CLineTranslation::ErrorStatus(TranslationErrorText(0xFFFFFFFFu)), 0xFFFFFFFFu);
    // The rejected texts show the parser needs digits then a newline, a value that fits in 32 bits
    // and nothing else.
    for (const char* other : {"Translation Error = \n", "Translation Error = 12", "hola",
                              "Translation Error = 99999999999\n", "Translation Error = 1x\n"})
        EXPECT_EQ(CLineTranslation::ErrorStatus(other), std::nullopt) << other;
}
