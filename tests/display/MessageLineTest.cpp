// Whole message lines on a real conversation pane: the exact text, the text style of every
// range and the hanging indent of every paragraph.
#include "PaneInspect.h"

#include "display/DisplayFormats.h"
#include "display/History.h"
#include "display/LineFormat.h"

#include <QTextDocument>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using displaytest::Paragraph;
using displaytest::StyleRun;

// The pane's clock is pinned to this moment so date and time headers are exact.
const QDateTime kMonday(QDate(1998, 1, 5), QTime(14, 7));

// Leaves the defaults as they are; the rows expect them to wrap right, with a 1750 indent.
void WrapRight(CChatSettings&) {}
// Setting the flag is enough because same line takes precedence over the other wrap settings.
void SameLine(CChatSettings& s) {
    s.format.SetFormatFlags(s.format.FormatFlags() | FormatSameLine);
}
// wrapBelow counts only when sameLine and wrapRight are both cleared, since either would win over
// it.
void WrapBelow(CChatSettings& s) {
    s.format.sameLine = 0;
    s.format.wrapRight = 0;
    s.format.wrapBelow = 1;
}
void DateTimeSquare(CChatSettings& s) {
    SameLine(s);
    s.format.showDate = 1;
    s.format.showTime = 1;
    s.format.delimiter = DelimiterSquareBrackets;
}
void Square(CChatSettings& s) {
    s.format.delimiter = DelimiterSquareBrackets;
}

// paneText is the whole plain text of the pane after one line. style is the single style every
// character of it must have, header included. paragraphs lists each paragraph's text with its
// hanging indent.
struct LineRow {
    const char* name;
    std::function<void(CChatSettings&)> configure;
    int type;
    std::string sender;
    std::string text;
    std::string recipient;
    std::string paneText;
    int style;
    std::vector<Paragraph> paragraphs;
};

// The row as the test listing shows it.
void PrintTo(const LineRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class MessageLineTest : public ::testing::TestWithParam<LineRow> {};

// Each row configures distinct-style settings before building the pane, because the pane reads
// them when a line is added.
TEST_P(MessageLineTest, AppendsExactLine) {
    const LineRow& row = GetParam();
    CChatSettings settings = displaytest::DistinctStyles();
    row.configure(settings);
    CHistory pane(settings);
    // Set before the line is added, so the header reads the fixed moment.
    pane.SetClock([] { return kMonday; });

    pane.AddMessageLine(row.sender, row.type, row.text, row.recipient);

    EXPECT_EQ(pane.toPlainText().toStdString(), row.paneText);
    EXPECT_EQ(displaytest::StyleRuns(*pane.document(), settings),
              (std::vector<StyleRun>{{row.paneText, row.style}}));
    EXPECT_EQ(displaytest::Paragraphs(*pane.document()), row.paragraphs);
    // After an append the caret must sit at the very end of the text.
    EXPECT_EQ(pane.textCursor().position(), pane.TextLength());
}

// Markup in the nickname and text must reach the pane as plain characters, never as formatting.
const std::string kMarkupNick = "<b>Bob</b>";
const std::string kMarkupText = "<i>x</i> &amp; <a href=\"y\">z</a><br/>**m**";

// Indents in the rows: 1750 for wrap right, 330 for same line and wrap below, 0 for a notice,
// which is one unindented paragraph of its text and a space. Type 3 with square brackets keeps the
// space of its empty verb. Thoughts and notices both use style 6.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageLineTest,
    ::testing::Values(
        LineRow{"Say",
                WrapRight,
                0,
                "JustMe",
                "Hello",
                "",
                "<JustMe says>\tHello\n",
                0,
                {{"<JustMe says>\tHello", 1750}}},
        LineRow{"ActionWithoutVerb",
                WrapRight,
                128,
                "JustMe",
                "dances",
                "",
                "<JustMe>\tdances\n",
                1,
                {{"<JustMe>\tdances", 1750}}},
        LineRow{"WhisperToRecipient",
                WrapRight,
                32,
                "JustMe",
                "psst",
                "Bob",
                "<JustMe whispers to Bob>\tpsst\n",
                2,
                {{"<JustMe whispers to Bob>\tpsst", 1750}}},
        LineRow{"WhisperWithoutRecipient",
                WrapRight,
                32,
                "JustMe",
                "psst",
                "",
                "<JustMe whispers>\tpsst\n",
                2,
                {{"<JustMe whispers>\tpsst", 1750}}},
        LineRow{"NoticeIsTextAlone", WrapRight, 1, "JustMe", "Hi", "", "Hi \n", 6, {{"Hi ", 0}}},
        LineRow{"RoomTextIndented",
                WrapRight,
                2048,
                "JustMe",
                "Bonjour",
                "",
                "\t(Bonjour)\n",
                6,
                {{"\t(Bonjour)", 1750}}},
        LineRow{"ThoughtInNoticeStyle",
                WrapRight,
                64,
                "JustMe",
                "hmm",
                "",
                "<JustMe thinks>\thmm\n",
                6,
                {{"<JustMe thinks>\thmm", 1750}}},
        LineRow{"TypeWithoutVerb",
                Square,
                3,
                "JustMe",
                "x",
                "",
                "[JustMe ]\tx\n",
                6,
                {{"[JustMe ]\tx", 1750}}},
        LineRow{"SameLine",
                SameLine,
                0,
                "JustMe",
                "Hello",
                "",
                "<JustMe says>\tHello\n",
                0,
                {{"<JustMe says>\tHello", 330}}},
        LineRow{"WrapBelowTwoParagraphs",
                WrapBelow,
                0,
                "JustMe",
                "Hello",
                "",
                "<JustMe says>\n\tHello\n",
                0,
                {{"<JustMe says>", 330}, {"\tHello", 330}}},
        LineRow{"WrapBelowRoomTextOneParagraph",
                WrapBelow,
                2048,
                "JustMe",
                "Bonjour",
                "",
                "\t(Bonjour)\n",
                6,
                {{"\t(Bonjour)", 330}}},
        LineRow{"DateAndTime",
                DateTimeSquare,
                0,
                "JustMe",
                "Hi",
                "",
                "[Monday, January 05, 1998 - 14:07 JustMe says]\tHi\n",
                0,
                {{"[Monday, January 05, 1998 - 14:07 JustMe says]\tHi", 330}}},
        LineRow{"MarkupShowsAsCharacters",
                WrapRight,
                0,
                kMarkupNick,
                kMarkupText,
                "",
                "<" + kMarkupNick + " says>\t" + kMarkupText + "\n",
                0,
                {{"<" + kMarkupNick + " says>\t" + kMarkupText, 1750}}},
        LineRow{"EmptyText",
                WrapRight,
                0,
                "JustMe",
                "",
                "",
                "<JustMe says>\t\n",
                0,
                {{"<JustMe says>\t", 1750}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Four lines of different kinds in one pane, with the settings changed before the last one.
TEST(MessageLineSequenceTest, EachLineKeepsItsStyleAndLayout) {
    CChatSettings settings = displaytest::DistinctStyles();
    CHistory pane(settings);
    pane.AddMessageLine("Ann", 0, "one", "");
    // Text appended directly in the mode style, with no header and no paragraph layout of its own.
    pane.AppendStyled(StyleMode, "*** Ann sets mode ***\n");
    pane.AddMessageLine("Bob", 128, "waves", "");
    // The next line reads the settings afresh; lines already shown keep their layout.
    WrapBelow(settings);
    pane.AddMessageLine("Cy", 32, "psst", "Ann");

    // Styles join into one run per line, so each line keeps its own style across the sequence.
    EXPECT_EQ(displaytest::StyleRuns(*pane.document(), settings),
              (std::vector<StyleRun>{{"<Ann says>\tone\n", 0},
                                     {"*** Ann sets mode ***\n", 4},
                                     {"<Bob>\twaves\n", 1},
                                     {"<Cy whispers to Ann>\n\tpsst\n", 2}}));
    // Only the paragraph a line closes gets its layout; what follows starts from scratch.
    EXPECT_EQ(displaytest::Paragraphs(*pane.document()),
              (std::vector<Paragraph>{{"<Ann says>\tone", 1750},
                                      {"*** Ann sets mode ***", 0},
                                      {"<Bob>\twaves", 1750},
                                      {"<Cy whispers to Ann>", 330},
                                      {"\tpsst", 330}}));
}

// For every mode the paragraph format's first tab stop must equal its hanging indent. Text after
// the header's tab then starts exactly where its wrapped lines start.
TEST(MessageLineSequenceTest, TextStartsAtTheHangingIndent) {
    // The tab after the information display reaches the column of the wrapped lines.
    for (int mode : {kWrapSameLine, kWrapRight, kWrapBelow}) {
        const auto& paragraph = CDisplayFormats::Shared().Paragraph(mode);
        ASSERT_FALSE(paragraph.tabStops.isEmpty());
        EXPECT_EQ(paragraph.tabStops.front(), paragraph.hangingIndent) << mode;
    }
}

} // namespace
