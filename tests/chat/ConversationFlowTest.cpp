// The translation flow in both directions, as tables of room languages against a translator that
// marks each step: which steps are made, what is sent, what the own line and the room-text line
// show. The flow is pure, so no window is needed here.
#include "support/RecordingTranslator.h"
#include "support/TestNames.h"

#include "translation/Languages.h"
#include "translation/TranslationClient.h"
#include "translation/TranslationFlow.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Short names for the language codes so each row fits on a few lines. Read against the direction
// table test below, Fr, De, It and Es are codes 2, 3, 4 and 6. That is how the step numbers in the
// rows come out.
constexpr std::int32_t None = LanguageNone, En = LanguageEnglish, Fr = LanguageFrench,
                       De = LanguageGerman, It = LanguageItalian, Es = LanguageSpanish;

// One incoming case: the room's languages, the message type flags, the text as it arrived, and
// what should come out of it.
struct IncomingRow {
    const char* name;
    CRoomLanguages languages; // input, read, room, showRoomText
    std::int32_t type;
    std::string text;
    // Each call the recording translator saw, written as the direction, a colon and the text. The
    // translator answers with the text prefixed by the direction in braces, so a two-step chain
    // reads {4}{7}winkt.
    std::vector<std::string> steps;
    std::string shown;
    bool roomTextLine;
};

// The row as the test listing shows it.
void PrintTo(const IncomingRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class IncomingFlow : public ::testing::TestWithParam<IncomingRow> {};

// Runs the pure incoming flow once per row. The recording translator takes the place of any real
// service, so its steps are the exact calls the flow made, in order.
TEST_P(IncomingFlow, StepsAndLines) {
    const IncomingRow& row = GetParam();
    testsupport::RecordingTranslator translator;
    const CIncomingText result =
        TranslateIncoming(row.languages, row.type, row.text, translator.Function());
    EXPECT_EQ(translator.Steps(), row.steps);
    EXPECT_EQ(result.shownText, row.shown);
    EXPECT_EQ(result.roomTextLine, row.roomTextLine);
    // IncomingTranslates must be true exactly when the flow calls the translator, so a caller can
    // ask before doing the work.
    EXPECT_EQ(IncomingTranslates(row.languages), !row.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, IncomingFlow,
    ::testing::Values(
        IncomingRow{
            "ReadSetRoomNoneShowsAsItCame", {None, Fr, None, true}, 0, "hi", {}, "hi", false},
        IncomingRow{"RoomNoneReadNone", {None, None, None, true}, 0, "hi", {}, "hi", false},
        IncomingRow{
            "RoomEnglishReadFrenchOneStep", {None, Fr, En, true}, 0, "hi", {"2:hi"}, "{2}hi", true},
        IncomingRow{"RoomSpanishReadEnglishOneStep",
                    {None, En, Es, true},
                    0,
                    "hola",
                    {"1:hola"},
                    "{1}hola",
                    true},
        IncomingRow{"RoomGermanReadItalianTwoSteps",
                    {None, It, De, true},
                    0x80,
                    "winkt",
                    {"7:winkt", "4:{7}winkt"},
                    "{4}{7}winkt",
                    true},
        IncomingRow{"SameLanguageStillTwoStepsNoRoomText",
                    {None, Fr, Fr, true},
                    0,
                    "salut",
                    {"3:salut", "2:{3}salut"},
                    "{2}{3}salut",
                    false},
        IncomingRow{
            "RoomTextHidden", {None, En, Es, false}, 0, "hola", {"1:hola"}, "{1}hola", false},
        IncomingRow{"BareAwayReadsBackUntranslated",
                    {None, None, None, true},
                    0x200,
                    "AWAY",
                    {},
                    "I'm back!",
                    false},
        IncomingRow{"BareAwayReplacedBetweenSteps",
                    {None, Fr, En, true},
                    0x200,
                    "AWAY",
                    {"2:I'm back!"},
                    "{2}I'm back!",
                    true},
        IncomingRow{"LowerCaseAwayShownAsItCame",
                    {None, None, None, true},
                    0x200,
                    "away",
                    {},
                    "away",
                    false},
        IncomingRow{
            "AwayWordOfAnotherTypeStays", {None, None, None, true}, 0, "AWAY", {}, "AWAY", false},
        IncomingRow{"AwayWithReasonShownAsItCame",
                    {None, None, None, true},
                    0x200,
                    "AWAY : Gone Fishing",
                    {},
                    "AWAY : Gone Fishing",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// One outgoing case: what the user typed, plus the three texts the flow returns. These are the
// text sent to the server, the one shown in the user's own pane, and the room text that may follow
// it.
struct OutgoingRow {
    const char* name;
    CRoomLanguages languages;
    std::int32_t type;
    std::string typed;
    std::vector<std::string> steps;
    std::string sent;
    std::string shown;
    std::string roomText;
    bool roomTextLine;
};

// The row as the test listing shows it.
void PrintTo(const OutgoingRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class OutgoingFlow : public ::testing::TestWithParam<OutgoingRow> {};

// Checks every output of TranslateOutgoing. As for incoming, it also checks that
// OutgoingTranslates predicts whether any step is made.
TEST_P(OutgoingFlow, StepsSentAndShown) {
    const OutgoingRow& row = GetParam();
    testsupport::RecordingTranslator translator;
    const COutgoingText result =
        TranslateOutgoing(row.languages, row.type, row.typed, translator.Function());
    EXPECT_EQ(translator.Steps(), row.steps);
    EXPECT_EQ(result.sentText, row.sent);
    EXPECT_EQ(result.shownText, row.shown);
    EXPECT_EQ(result.roomText, row.roomText);
    EXPECT_EQ(result.roomTextLine, row.roomTextLine);
    EXPECT_EQ(OutgoingTranslates(row.languages), !row.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, OutgoingFlow,
    ::testing::Values(
        OutgoingRow{"NoLanguages", {None, None, None, true}, 0, "hi", {}, "hi", "hi", "hi", false},
        OutgoingRow{"InputSetRoomNone",
                    {Fr, Fr, None, true},
                    0,
                    "salut",
                    {},
                    "salut",
                    "salut",
                    "salut",
                    false},
        OutgoingRow{"InputFrenchRoomGermanReadFrench",
                    {Fr, Fr, De, true},
                    0,
                    "salut",
                    {"3:salut", "6:{3}salut", "2:{3}salut"},
                    "{6}{3}salut",
                    "{2}{3}salut",
                    "{6}{3}salut",
                    true},
        OutgoingRow{"InputNoneRoomSpanishReadGermanShownOnly",
                    {None, De, Es, true},
                    0,
                    "hello",
                    {"6:hello"},
                    "hello",
                    "{6}hello",
                    "hello",
                    true},
        OutgoingRow{"InputEnglishRoomSpanish",
                    {En, En, Es, true},
                    0x80,
                    "waves",
                    {"0:waves"},
                    "{0}waves",
                    "waves",
                    "{0}waves",
                    true},
        OutgoingRow{"SameLanguagesTwoStepsNoRoomText",
                    {Fr, Fr, Fr, true},
                    0,
                    "salut",
                    {"3:salut", "2:{3}salut", "2:{3}salut"},
                    "{2}{3}salut",
                    "{2}{3}salut",
                    "{2}{3}salut",
                    false},
        OutgoingRow{"WhisperInItalianWithInputNone",
                    {None, None, It, true},
                    0x20,
                    "ciao",
                    {},
                    "ciao",
                    "ciao",
                    "ciao",
                    false},
        OutgoingRow{"AwayReasonUntranslated",
                    {None, None, None, true},
                    0x200,
                    "Gone Fishing",
                    {},
                    "AWAY : Gone Fishing",
                    "AWAY : Gone Fishing",
                    "AWAY : Gone Fishing",
                    false},
        OutgoingRow{"AwayReasonTranslatedMarkerNot",
                    {Fr, Fr, Es, true},
                    0x200,
                    "Parti",
                    {"3:Parti", "0:{3}Parti", "2:{3}Parti"},
                    "AWAY : {0}{3}Parti",
                    "AWAY : {2}{3}Parti",
                    "AWAY : {0}{3}Parti",
                    true},
        OutgoingRow{"BackIsNeverTranslatedButReadInReadLanguage",
                    {Fr, Fr, Es, true},
                    0x200,
                    "",
                    {"2:I'm back!"},
                    "AWAY",
                    "{2}I'm back!",
                    "I'm back!",
                    true},
        OutgoingRow{"BackWithoutLanguages",
                    {None, None, None, true},
                    0x200,
                    "",
                    {},
                    "AWAY",
                    "I'm back!",
                    "I'm back!",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// When the translator fails, its error text replaces the text at that step and becomes the input
// of the next step, as the steps 0:error and 2:error show. Sent and shown text both end up as the
// plain error. An incoming message still gets its room-text line.
TEST(FailedTranslation, TheErrorTextTakesThePlaceOfTheTextAndTravelsOn) {
    testsupport::RecordingTranslator translator;
    const std::string error = TranslationErrorText(1722);
    translator.SetFailure(error);
    const COutgoingText out =
        TranslateOutgoing({Fr, Fr, Es, true}, 0, "salut", translator.Function());
    EXPECT_EQ(out.sentText, error);
    EXPECT_EQ(out.shownText, error);
    EXPECT_EQ(translator.Steps(),
              (std::vector<std::string>{"3:salut", "0:" + error, "2:" + error}));
    const CIncomingText in =
        TranslateIncoming({None, En, Es, true}, 0, "hola", translator.Function());
    EXPECT_EQ(in.shownText, error);
    EXPECT_TRUE(in.roomTextLine);
}

// Each code below kLanguageCount maps to one direction into English and one out of it. Codes 0 and
// 1 give the negative values -2 and -1, which lead to no step in the flow. Codes outside the
// range, such as -1, 7 or 1000, give kNoTranslation and the name None.
TEST(Languages, DirectionTablesThroughEnglish) {
    const std::vector<std::int32_t> toEnglish = {-2, -1, 3, 7, 5, 9, 1};
    const std::vector<std::int32_t> fromEnglish = {-2, -1, 2, 6, 4, 8, 0};
    for (std::int32_t code = 0; code < kLanguageCount; ++code) {
        EXPECT_EQ(ToEnglishDirection(code), toEnglish[std::size_t(code)]) << code;
        EXPECT_EQ(FromEnglishDirection(code), fromEnglish[std::size_t(code)]) << code;
    }
    for (std::int32_t damaged : {-1, 7, 1000}) {
        EXPECT_EQ(ToEnglishDirection(damaged), kNoTranslation);
        EXPECT_EQ(FromEnglishDirection(damaged), kNoTranslation);
        EXPECT_EQ(LanguageName(damaged), "None");
    }
}

// A language name as the server may send it, with the room language and lock flag expected
// afterwards.
struct ServerLanguageRow {
    const char* name;
    std::int32_t language;
    std::uint8_t fromServer;
};

// The row as the test listing shows it.
void PrintTo(const ServerLanguageRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class ServerLanguage : public ::testing::TestWithParam<ServerLanguageRow> {};

// The room starts at Es with the server flag set, so a name that clears shows both values
// changing. Any object with these two members can be passed.
TEST_P(ServerLanguage, SetsAndLocksOrClears) {
    struct {
        std::int32_t roomLanguage = Es;
        std::uint8_t languageFromServer = 1;
    } room;
    SetRoomLanguageFromServer(room, GetParam().name);
    EXPECT_EQ(room.roomLanguage, GetParam().language);
    EXPECT_EQ(room.languageFromServer, GetParam().fromServer);
}

// Names match in any letter case but otherwise exactly, so a trailing space fails. An unknown
// name, None or the empty string sets None and clears the flag. Test names go through TextName
// because some row names are not valid test names as they stand.
INSTANTIATE_TEST_SUITE_P(
    Names, ServerLanguage,
    ::testing::Values(ServerLanguageRow{"French", Fr, 1}, ServerLanguageRow{"gErMaN", De, 1},
                      ServerLanguageRow{"PORTUGUESE", 5, 1}, ServerLanguageRow{"Klingon", None, 0},
                      ServerLanguageRow{"English ", None, 0}, ServerLanguageRow{"None", None, 0},
                      ServerLanguageRow{"", None, 0}),
    [](const auto& info) { return TextName(info.param.name); });

} // namespace
