/*
 * splitForTranslation cuts chat text into pieces marked for translation or kept as they are, and
 * joining the pieces must give back the input exactly. translateChatLine runs a PhraseTableEngine
 * over the translatable pieces only and returns the whole line. The last suites check
 * PhraseTableEngine::parse errors and how it matches phrases and case.
 */
#include "server/TextProtector.h"

#include "server/ChatLineTranslator.h"
#include "server/PhraseTableEngine.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct SplitRow {
    const char* name;
    std::string text;
    std::vector<TextPiece> pieces;
};

void PrintTo(const SplitRow& row, std::ostream* os) {
    *os << row.name;
}

class SplitTest : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitTest, KeepsCodesNicksAndAddressesApart) {
    const SplitRow& row = GetParam();
    const auto pieces = splitForTranslation(row.text);
    EXPECT_EQ(pieces, row.pieces);
    std::string joined;
    // Joining all the pieces must rebuild the input byte for byte, so nothing may be dropped or
    // added.
    for (const auto& piece : pieces)
        joined += piece.text;
    EXPECT_EQ(joined, row.text);
}

// T makes a piece to translate and K a piece to keep, matching the bool field of TextPiece.
const TextPiece T(std::string text) {
    return {std::move(text), true};
}
const TextPiece K(std::string text) {
    return {std::move(text), false};
}

// Blanks next to kept pieces join the kept piece, a colour takes a second number only when digits
// follow its comma, and an address stops before trailing punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitTest,
    testing::Values(
        SplitRow{"plain", "hello world", {T("hello world")}}, SplitRow{"empty", "", {}},
        SplitRow{"edgeBlanks", "  hi  ", {K("  "), T("hi"), K("  ")}},
        SplitRow{"nick", "bob: hello there", {K("bob: "), T("hello there")}},
        SplitRow{"nickAfterColour",
                 "\x03"
                 "4bob: hi",
                 {K("\x03"
                    "4bob: "),
                  T("hi")}},
        SplitRow{"notANick", "12: go", {T("12: go")}},
        SplitRow{"colourPair",
                 "\x03"
                 "04,12red\x0f end",
                 {K("\x03"
                    "04,12"),
                  T("red"), K("\x0f "), T("end")}},
        SplitRow{"colourCommaText",
                 "\x03"
                 "4,x",
                 {K("\x03"
                    "4"),
                  T(",x")}},
        SplitRow{"boldItalic",
                 "a \x02"
                 "b\x1d"
                 "c",
                 {T("a"), K(" \x02"), T("b"), K("\x1d"), T("c")}},
        SplitRow{"hexColour",
                 "\x04"
                 "FF0000hot",
                 {K("\x04"
                    "FF0000"),
                  T("hot")}},
        SplitRow{
            "url", "see http://x.org/a?b=1. now", {T("see"), K(" http://x.org/a?b=1"), T(". now")}},
        SplitRow{"www", "(www.example.com)", {T("("), K("www.example.com"), T(")")}},
        SplitRow{"mail",
                 "mail bob@example.com please",
                 {T("mail"), K(" bob@example.com "), T("please")}},
        SplitRow{"channel", "join #parlevox now", {T("join"), K(" #parlevox "), T("now")}},
        SplitRow{"newline", "a\nb", {T("a"), K("\n"), T("b")}}),
    [](const auto& info) { return std::string(info.param.name); });

class ChatLine : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        engine = PhraseTableEngine::parse("en-es\thello\thola\nen-es\tmy friend\tmi amigo\n"
                                          "en-es\tHow are you?\t\xc2\xbf"
                                          "C\xc3\xb3mo est\xc3\xa1s?\n",
                                          error);
        ASSERT_TRUE(engine) << error;
    }
    std::string line(std::string_view text) {
        // Every line goes through direction 0, en-es in this table, and must come back with status
        // 0.
        const EngineResult result = translateChatLine(*engine, 0, text);
        EXPECT_EQ(result.status, 0u);
        return result.text;
    }
    std::unique_ptr<PhraseTableEngine> engine;
};

TEST_F(ChatLine, TranslatesAroundWhatIsKept) {
    // The trailing NULs are dropped from the answer.
    EXPECT_EQ(line(std::string("hello\0\0\0", 8)), "hola");
    // The nick prefix, the control bytes and the address stay as they were, even though the
    // address contains a word of the table.
    EXPECT_EQ(line("bob: \x02Hello\x02 my friend http://hello.org"),
              "bob: \x02Hola\x02 mi amigo http://hello.org");
    // The double blank still matches the table phrase with a single blank.
    EXPECT_EQ(line("How are  you?"), "\xc2\xbf"
                                     "C\xc3\xb3mo est\xc3\xa1s?");
    EXPECT_EQ(line(""), "");
    // Latin-1 bytes are read as Latin-1 and come back as UTF-8.
    EXPECT_EQ(line("hello caf\xe9"), "hola caf\xc3\xa9");
}

struct ParseRow {
    const char* name;
    std::string content;
    std::string error; // empty: parses
};

void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

class PhraseTableParse : public testing::TestWithParam<ParseRow> {};

TEST_P(PhraseTableParse, ReportsTheBadLine) {
    std::string error;
    const auto engine = PhraseTableEngine::parse(GetParam().content, error);
    // A null engine must come with exactly the expected error, and a parsed one with an empty
    // error.
    EXPECT_EQ(engine != nullptr, GetParam().error.empty());
    EXPECT_EQ(error, GetParam().error);
}

// The good row takes a direction given as a number, a CRLF line end and a direction written in
// mixed case; a phrase of only blanks counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhraseTableParse,
    testing::Values(ParseRow{"good", "# c\n\n0\ta\tb\r\nfr-EN\tc\td\n", ""},
                    ParseRow{"twoFields", "en-es\ta\tb\nen-es\tc\n",
                             "2: expected <direction> TAB <phrase> TAB <translation>"},
                    ParseRow{"badDirection", "en-xx\ta\tb\n",
                             "1: expected <direction> TAB <phrase> TAB <translation>"},
                    ParseRow{"emptyPhrase", "en-es\t \tb\n",
                             "1: expected <direction> TAB <phrase> TAB <translation>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhraseTable, LongestPhraseWinsAndCaseFollowsTheSource) {
    std::string error;
    auto engine = PhraseTableEngine::parse("es-en\tbuenos\tgood\nes-en\tbuenos d\xc3\xad"
                                           "as\tgood morning\nes-en\tamigo\tfriend\n",
                                           error);
    ASSERT_TRUE(engine);
    // The two-word phrase wins over its one-word prefix, and the capital of the source carries
    // over to the translation.
    EXPECT_EQ(engine
                  ->translate(1, "Buenos d\xc3\xad"
                                 "as, amigo!")
                  .text,
              "Good morning, friend!");
    // A word the table lacks passes through unchanged.
    EXPECT_EQ(engine->translate(1, "buenos, gato").text, "good, gato");
    EXPECT_TRUE(engine->serves(1));
    EXPECT_FALSE(engine->serves(0));
    // A direction the table does not serve gives a non-zero status, not a text.
    EXPECT_NE(engine->translate(0, "x").status, 0u);
}

} // namespace
