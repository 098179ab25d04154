/*
 * Table-driven tests of the functions that build a chat line's text: stripping formatting codes,
 * the verb for each message type, the header with its date, time and delimiters, the choice of
 * wrap mode, the pieces of a laid-out line and the composed line as a whole. Each parameterised
 * suite names its cases after the row's name, and the PrintTo overloads show only that name in
 * failure listings. All date expectations use a fixed moment, so they never depend on the current
 * clock.
 */
#include "display/LineFormat.h"

#include "settings/ChatSettings.h"

#include <QLocale>

#include <climits>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A fixed Monday whose seconds are 59. Headers show 14:07, so the time is cut to minutes, not
// rounded to 14:08.
const QDateTime kMonday(QDate(1998, 1, 5), QTime(14, 7, 59));

struct StripRow {
    const char* name;
    std::string in;
    std::string out;
};

// The row as the test listing shows it.
void PrintTo(const StripRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class StripControlCodesTest : public ::testing::TestWithParam<StripRow> {};

// Each row feeds its input bytes to StripControlCodes and expects exactly the output bytes.
TEST_P(StripControlCodesTest, RemovesCodes) {
    EXPECT_EQ(StripControlCodes(GetParam().in), GetParam().out);
}

// String literals are split after each escape because a hex escape such as "\x0312" would swallow
// the following hex digits. The rows pin the rules: \x03 removes itself and at most two digits, so
// "\x03123" leaves "3". A comma ends the code. \x02, \x0F, \x16 and \x1F are removed. A code right
// after a colour code with zero or one digits is kept, but after two digits it is removed. Bytes
// above 0x7F pass through untouched.
INSTANTIATE_TEST_SUITE_P(Table, StripControlCodesTest,
                         ::testing::Values(StripRow{"Plain", "Hello", "Hello"},
                                           StripRow{"ColourAndAttributes",
                                                    "\x03"
                                                    "12Hello\x02World\x0F",
                                                    "HelloWorld"},
                                           StripRow{"TwoDigitsOnly",
                                                    "\x03"
                                                    "123",
                                                    "3"},
                                           StripRow{"AllAttributes",
                                                    "a\x02"
                                                    "b\x0F"
                                                    "c\x16"
                                                    "d\x1F"
                                                    "e",
                                                    "abcde"},
                                           StripRow{"OneDigitThenLetter",
                                                    "\x03"
                                                    "4x",
                                                    "x"},
                                           StripRow{"CodeAfterColourIsKept",
                                                    "\x03\x02"
                                                    "a",
                                                    "\x02"
                                                    "a"},
                                           StripRow{"CodeAfterOneDigitIsKept",
                                                    "\x03"
                                                    "1\x0F"
                                                    "b",
                                                    "\x0F"
                                                    "b"},
                                           StripRow{"CodeAfterTwoDigitsIsStripped",
                                                    "\x03"
                                                    "12\x02"
                                                    "c",
                                                    "c"},
                                           StripRow{"CommaIsNotPartOfTheCode",
                                                    "\x03"
                                                    "4,5x",
                                                    ",5x"},
                                           StripRow{"ColourAtEnd", "end\x03", "end"},
                                           StripRow{"ColourAndDigitAtEnd",
                                                    "end\x03"
                                                    "7",
                                                    "end"},
                                           StripRow{"ColourTwiceInARow",
                                                    "\x03\x03"
                                                    "5x",
                                                    "\x03"
                                                    "5x"},
                                           StripRow{"HighBytesKept", "caf\xC3\xA9 \xFF",
                                                    "caf\xC3\xA9 \xFF"},
                                           StripRow{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VerbRow {
    const char* name;
    int type;
    std::string recipient;
    std::string verb;
};

// The row as the test listing shows it.
void PrintTo(const VerbRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

// One row per message type value; the recipient matters only for whispers.
class MessageVerbTest : public ::testing::TestWithParam<VerbRow> {};

TEST_P(MessageVerbTest, LoadsVerbOfType) {
    EXPECT_EQ(MessageVerb(GetParam().type, GetParam().recipient), GetParam().verb);
}

// Whispers (32) append " to " and the recipient, and a recipient with percent signs is copied
// literally, not used as a pattern. A recipient on a say (0) is ignored. Type 2 yields "Data" and
// action (128) yields "!". Away (512) shares "notifies" with notice. Values without a verb, such
// as 3, INT_MAX and INT_MIN, give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageVerbTest,
    ::testing::Values(VerbRow{"Say", 0, "", "says"}, VerbRow{"Notice", 1, "", "notifies"},
                      VerbRow{"Data", 2, "", "Data"}, VerbRow{"Whisper", 32, "", "whispers"},
                      VerbRow{"WhisperTo", 32, "Bob", "whispers to Bob"},
                      VerbRow{"WhisperToPercent", 32, "%s%d", "whispers to %s%d"},
                      VerbRow{"RecipientOnlyForWhispers", 0, "Bob", "says"},
                      VerbRow{"Thought", 64, "", "thinks"}, VerbRow{"Action", 128, "", "!"},
                      VerbRow{"Sound", 256, "", "plays a sound"},
                      VerbRow{"Away", 512, "", "notifies"}, VerbRow{"Inform", 1024, "", "informs"},
                      VerbRow{"RoomText", 2048, "", "translates"}, VerbRow{"Unknown", 3, "", ""},
                      VerbRow{"Largest", INT_MAX, "", ""}, VerbRow{"Smallest", INT_MIN, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderRow {
    const char* name;
    int showDate;
    int showTime;
    int delimiter;
    std::string verb;
    std::string header;
};

// The row as the test listing shows it.
void PrintTo(const HeaderRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class FormatHeaderTest : public ::testing::TestWithParam<HeaderRow> {};

// Starts from default settings and sets only date, time and delimiter, with "JustMe" as nickname
// and the fixed Monday.
TEST_P(FormatHeaderTest, BuildsInformationDisplay) {
    const HeaderRow& row = GetParam();
    CChatSettings settings;
    settings.format.showDate = row.showDate;
    settings.format.showTime = row.showTime;
    settings.format.delimiter = row.delimiter;
    // Day and month names must not follow the user's language.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(FormatHeader(settings, "JustMe", row.verb, kMonday), row.header);
    QLocale::setDefault(QLocale::c());
}

// Delimiter values: 1 is parentheses, 2 angle brackets, 4 braces, 8 square brackets, 16 a trailing
// colon, 32 an arrow. With 8 | 2 the angle brackets of 2 win. Any nonzero date or time flag, such
// as 7 or -1, counts as on. The verb "!" is dropped with its space, but an empty verb keeps the
// space. 64 and 0 give the bare nickname, even with date and time enabled.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatHeaderTest,
    ::testing::Values(
        HeaderRow{"Defaults", 0, 0, 2, "says", "<JustMe says>"},
        HeaderRow{"ActionHasNoVerb", 0, 0, 2, "!", "<JustMe>"},
        HeaderRow{"EmptyVerbKeepsSpace", 0, 0, 8, "", "[JustMe ]"},
        HeaderRow{"DateAndTime", 1, 1, 8, "says", "[Monday, January 05, 1998 - 14:07 JustMe says]"},
        HeaderRow{"TimeOnly", 0, 1, 1, "says", "(14:07 JustMe says)"},
        HeaderRow{"DateOnly", 1, 0, 4, "says", "{Monday, January 05, 1998 JustMe says}"},
        HeaderRow{"NonZeroFlagsCount", 7, -1, 16, "thinks",
                  "Monday, January 05, 1998 - 14:07 "
                  "JustMe thinks:"},
        HeaderRow{"Arrow", 0, 0, 32, "says", "JustMe says->"},
        HeaderRow{"FirstDelimiterWins", 0, 0, 8 | 2, "says", "<JustMe says>"},
        HeaderRow{"UnknownDelimiterLeavesNickname", 1, 1, 64, "says", "JustMe"},
        HeaderRow{"NoDelimiter", 0, 0, 0, "says", "JustMe"}),
    [](const auto& info) { return std::string(info.param.name); });

// Markup and percent patterns in the nickname come back as literal characters inside the default
// angle brackets.
TEST(FormatHeaderTest, MarkupAndPatternsInNicknameStayText) {
    CChatSettings settings;
    EXPECT_EQ(FormatHeader(settings, "<b>%s</b>", "says", kMonday), "<<b>%s</b> says>");
}

// Checks every English month name on the first of each month of 2024, a year-end Sunday and a leap
// day. A time alone is zero-padded ("09:05 "), each non-empty prefix ends in a space, and no date
// and no time give an empty prefix.
TEST(DateTimePrefixTest, EveryMonthAndWeekdayInEnglish) {
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) {
        const QDateTime at(QDate(2024, m, 1), QTime(0, 0));
        EXPECT_NE(DateTimePrefix(true, false, at).find(months[m - 1]), std::string::npos) << m;
    }
    EXPECT_EQ(DateTimePrefix(true, true, QDateTime(QDate(2023, 12, 31), QTime(23, 59))),
              "Sunday, December 31, 2023 - 23:59 ");
    EXPECT_EQ(DateTimePrefix(true, false, QDateTime(QDate(2024, 2, 29), QTime(9, 5))),
              "Thursday, February 29, 2024 ");
    EXPECT_EQ(DateTimePrefix(false, true, QDateTime(QDate(2024, 2, 29), QTime(9, 5))), "09:05 ");
    EXPECT_EQ(DateTimePrefix(false, false, kMonday), "");
}

// sameLine wins whatever the others say, then wrapRight, then wrapBelow. Any nonzero value such as
// 5 counts as set. With nothing set the mode falls back to 1, the same as wrapRight alone.
TEST(WrapModeTest, PrecedenceSameLineRightBelow) {
    struct Row {
        int same, right, below, mode;
    };
    for (const Row& row :
         {Row{1, 1, 1, 0}, Row{0, 1, 1, 1}, Row{0, 0, 1, 2}, Row{5, 0, 0, 0}, Row{0, 0, 0, 1}}) {
        CFormatData format;
        format.sameLine = row.same;
        format.wrapRight = row.right;
        format.wrapBelow = row.below;
        EXPECT_EQ(WrapModeOf(format), row.mode) << row.same << row.right << row.below;
    }
}

TEST(LayoutLineTest, PiecesPerModeAndType) {
    using Pieces = std::vector<CLinePiece>;
    // The closing newline piece carries the same number as the mode in each row. Wrap below puts a
    // newline after the header, making two paragraphs. Room text (2048) drops the header entirely
    // and keeps only a tab and the text.
    EXPECT_EQ(LayoutLine(0, "<a says>", "hi", kWrapSameLine),
              (CComposedLine{0, Pieces{{"<a says>"}, {"\t"}, {"hi"}, {"\n", 0}}}));
    EXPECT_EQ(LayoutLine(128, "<a>", "hi", kWrapRight),
              (CComposedLine{1, Pieces{{"<a>"}, {"\t"}, {"hi"}, {"\n", 1}}}));
    EXPECT_EQ(LayoutLine(32, "<a whispers>", "hi", kWrapBelow),
              (CComposedLine{2, Pieces{{"<a whispers>"}, {"\n", 2}, {"\t"}, {"hi"}, {"\n", 2}}}));
    EXPECT_EQ(LayoutLine(2048, "<a translates>", "(hi)", kWrapBelow),
              (CComposedLine{6, Pieces{{"\t"}, {"(hi)"}, {"\n", 2}}}));
}

// With default settings a notice is its text plus a space and the newline in a single piece. Room
// text wraps its text in parentheses, ignores the recipient and closes with 1, the default mode.
// With showTime on, the time goes inside the delimiters before the nickname.
TEST(ComposeMessageLineTest, NoticeAndRoomText) {
    CChatSettings settings;
    EXPECT_EQ(ComposeMessageLine(settings, 1, "JustMe", "Hi", "", kMonday),
              (CComposedLine{6, {{"Hi \n"}}}));
    EXPECT_EQ(ComposeMessageLine(settings, 2048, "JustMe", "Bonjour", "Bob", kMonday),
              (CComposedLine{6, {{"\t"}, {"(Bonjour)"}, {"\n", 1}}}));
    settings.format.showTime = 1;
    EXPECT_EQ(
        ComposeMessageLine(settings, 32, "JustMe", "psst", "Bob", kMonday),
        (CComposedLine{2, {{"<14:07 JustMe whispers to Bob>"}, {"\t"}, {"psst"}, {"\n", 1}}}));
}

} // namespace
