/*
 * Checks the helpers that prepare text for the IRC wire. SplitMessageText cuts text into pieces
 * within a UTF-8 byte budget, and MaxMessageTextBytes and SendableTextBytes compute that budget
 * from the line a server relays. The wire-text helpers validate names and strip or escape what a
 * line cannot carry. The splitter table runs each row through one call, while the other tests
 * check rows in loops that name the failing row.
 */
#include "control/irc/IrcTextSplitter.h"

#include "IrcTestPrinters.h"

#include "control/irc/IrcWireText.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct SplitRow {
    const char* name;
    QString text;
    int maxBytes;
    QStringList expected;
};

void PrintTo(const SplitRow& row, std::ostream* os) {
    *os << row.name;
}

// A letter followed by a combining accent: two code points and three UTF-8 bytes, which must stay
// together.
const QString acute = QStringLiteral(u"e\u0301");
// One character stored as a surrogate pair, taking four UTF-8 bytes.
const QString grin = QStringLiteral(u"\U0001F600");

// Budgets count UTF-8 bytes. Three é of two bytes each at budget 5 give two, then one, and two
// emoji of four bytes at budget 5 go one per piece. A euro sign of three bytes at budget 2 still
// goes whole. In "hello world foo" at 11 the cut falls after the space, which stays on the first
// piece, so joined pieces give back the line.
const std::vector<SplitRow> splitRows = {
    {"line_breaks_of_every_kind", "a\r\nb\rc\nd", 100, {"a", "b", "c", "d"}},
    {"empty_lines_dropped", "\n\nx\r\n\r\n\n", 100, {"x"}},
    {"nothing", "", 100, {}},
    {"only_breaks", "\r\n\n", 100, {}},
    {"fits", "hello", 5, {"hello"}},
    {"prefers_a_space", "hello world foo", 11, {"hello ", "world foo"}},
    {"hard_cut_without_space", "abcdefgh", 3, {"abc", "def", "gh"}},
    {"two_byte_chars",
     QStringLiteral(u"\u00e9\u00e9\u00e9"),
     5,
     {QStringLiteral(u"\u00e9\u00e9"), QStringLiteral(u"\u00e9")}},
    {"three_byte_chars",
     QStringLiteral(u"\u20ac\u20ac"),
     4,
     {QStringLiteral(u"\u20ac"), QStringLiteral(u"\u20ac")}},
    {"surrogate_pairs_stay_whole", grin + grin, 5, {grin, grin}},
    {"combining_mark_stays_with_its_base", acute + acute, 4, {acute, acute}},
    {"char_larger_than_budget_still_goes",
     QStringLiteral(u"\u20ac"),
     2,
     {QStringLiteral(u"\u20ac")}},
    {"nul_removed", QString::fromLatin1("a\0b", 3), 10, {"ab"}},
    {"leading_spaces_are_no_cut_point", "   abc def", 5, {"   ab", "c def"}},
    {"pieces_of_each_line_in_order", "aaaa bbbb\ncc", 5, {"aaaa ", "bbbb", "cc"}},
};

class SplitText : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitText, SplitsAsExpected) {
    EXPECT_EQ(SplitMessageText(GetParam().text, GetParam().maxBytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SplitterTests, SplitText, testing::ValuesIn(splitRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct BudgetRow {
    const char* name;
    int actual;
    int expected;
};

TEST(SplitterTests, BudgetCountsTheRelayedPrefix) {
    const std::vector<BudgetRow> rows = {
        // 503 - N - U - H - len(CMD) - len(target)
        {"known_prefix", MaxMessageTextBytes(u"PRIVMSG", u"#t", u"alice", u"~alice", u"127.0.0.1"),
         474},
        {"unknown_prefix", MaxMessageTextBytes(u"PRIVMSG", u"#t"), 503 - 30 - 11 - 63 - 7 - 2},
        {"action_frame",
         MaxMessageTextBytes(u"PRIVMSG", u"#t", u"alice", u"~alice", u"127.0.0.1", 9), 465},
        {"ircx_line_limit",
         MaxMessageTextBytes(u"PRIVMSG", u"#t", u"alice", u"~alice", u"127.0.0.1", 0, 1024), 986},
        {"never_below_one", MaxMessageTextBytes(u"PRIVMSG", QString(600, QLatin1Char('x'))), 1},
        // Past the relayed budget, the line this client sends is filled, or the text refused.
        {"sendable_keeps_relayed",
         SendableTextBytes(u"PRIVMSG", u"#t", u"alice", u"~alice", u"127.0.0.1"), 474},
        {"sendable_fills_own_line",
         SendableTextBytes(u"PRIVMSG", u"#t", QString(600, QLatin1Char('n'))), 498},
        {"sendable_refuses_crumbs",
         SendableTextBytes(u"PRIVMSG", QString(450, QLatin1Char('x')), u"alice"), 0},
    };
    for (const BudgetRow& r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.name;
}

// Splitting a long mixed text with the real budget gives lines a server takes whole, and loses
// nothing.
TEST(SplitterTests, EveryPieceFitsTheWireAndTheTextSurvives) {
    QString text;
    // Builds at least 3000 UTF-16 units cycling "wörd ", an emoji and an accented e, so cuts meet
    // spaces, surrogate pairs and combining marks.
    for (int i = 0; text.size() < 3000; ++i)
        text += i % 3 == 0 ? QStringLiteral(u"w\u00f6rd ") : (i % 3 == 1 ? grin : acute);
    // The prefix a server relays for alice, matching the arguments the budget below is computed
    // from.
    const QString prefix = QStringLiteral(":alice!~alice@127.0.0.1 PRIVMSG #t :");
    const int budget = MaxMessageTextBytes(u"PRIVMSG", u"#t", u"alice", u"~alice", u"127.0.0.1");
    const QStringList pieces = SplitMessageText(text, budget);
    ASSERT_GT(pieces.size(), 5);
    for (const QString& piece : pieces) {
        const QByteArray wire = (prefix + piece).toUtf8() + "\r\n";
        // 512 bytes is the whole IRC line including CRLF.
        EXPECT_LE(wire.size(), 512);
        EXPECT_EQ(QString::fromUtf8(piece.toUtf8()), piece); // no broken surrogate
    }
    // The text holds no line breaks or NULs, so the splitter may drop nothing and the joined
    // pieces must equal it.
    EXPECT_EQ(pieces.join(QString()), text);
}

// Expected results of IsValidWireParam, IsValidNickname, IsValidRoomName and IsValidRoomKey for
// one value.
struct ParamRow {
    const char* name;
    QString value;
    bool wire;
    bool nick;
    bool room;
    bool key;
};

TEST(WireTextTests, ValidatesNamesBeforeSending) {
    // A comma passes as a wire parameter but fails as a nickname, a room name and a key. A value
    // without a room-type character can be a nickname but not a room.
    const std::vector<ParamRow> rows = {
        {"plain_nick", "alice", true, true, false, true},
        {"room", "#t", true, false, true, true},
        {"local_room", "&t", true, false, true, true},
        {"space", "a b", false, false, false, false},
        {"cr", "a\rb", false, false, false, false},
        {"lf", "#a\nb", false, false, false, false},
        {"nul", QString::fromLatin1("#a\0", 3), false, false, false, false},
        {"leading_colon", ":x", false, false, false, false},
        {"empty", "", false, false, false, false},
        {"comma", "#a,b", true, false, false, false},
        {"nick_wildcard", "a*", true, false, false, true},
        {"nick_bang", "a!b", true, false, false, true},
        {"nick_dollar", "$a", true, false, false, true},
        {"bell_in_room", "#a\007", true, false, false, true},
        {"no_room_type", "t", true, true, false, true},
        {"ircx_room_without_ircx", "%#t", true, true, false, true},
    };
    for (const ParamRow& r : rows) {
        EXPECT_EQ(IsValidWireParam(r.value), r.wire) << r.name;
        EXPECT_EQ(IsValidNickname(r.value), r.nick) << r.name;
        EXPECT_EQ(IsValidRoomName(r.value), r.room) << r.name;
        EXPECT_EQ(IsValidRoomKey(r.value), r.key) << r.name;
    }
    // The extra arguments give the room-type characters, then whether IRCX is on, then a length
    // limit. With IRCX an escaped "%#" name passes, "#toolong" fails a limit of 5, "toolongnick"
    // fails a nickname limit of 9, and "+x" fails once '+' is a room type.
    EXPECT_TRUE(IsValidRoomName(u"%#My\\bRoom", u"#&", true));
    EXPECT_FALSE(IsValidRoomName(u"#toolong", u"#&", false, 5));
    EXPECT_FALSE(IsValidNickname(u"toolongnick", u"#&", 9));
    EXPECT_FALSE(IsValidNickname(u"+x", u"#&+"));
}

TEST(WireTextTests, FreeTextLosesOnlyWhatCannotTravel) {
    // CRLF, CR and LF each become one space, the NUL is removed and the \x01 byte survives,
    // whereas StripCtcpText also drops \x01.
    EXPECT_EQ(StripLineBreaks(QString::fromLatin1("a\r\nb\rc\nd\0e\x01", 11)),
              QString::fromLatin1("a b c de\x01"));
    EXPECT_EQ(StripCtcpText(QString::fromLatin1("a\x01 b\n", 5)), QStringLiteral("a b "));
}

TEST(WireTextTests, IrcxQuotingRoundTrips) {
    const QString raw = QStringLiteral(u"My Room, a\\b\r\n\tz \u00e9");
    // Name escaping turns space into \b and comma into \c, besides escaping backslash, CR, LF and
    // tab. Text escaping leaves spaces and commas as they are.
    EXPECT_EQ(EscapeIrcxName(raw), QStringLiteral(u"My\\bRoom\\c\\ba\\\\b\\r\\n\\tz\\b\u00e9"));
    EXPECT_EQ(EscapeIrcxText(raw), QStringLiteral(u"My Room, a\\\\b\\r\\n\\tz \u00e9"));
    EXPECT_EQ(UnescapeIrcx(EscapeIrcxName(raw)), raw);
    EXPECT_EQ(UnescapeIrcx(EscapeIrcxText(raw)), raw);
    // An unknown escape keeps its letter, and a lone trailing backslash stays as it is.
    EXPECT_EQ(UnescapeIrcx(u"x\\qy\\"), QStringLiteral("xqy\\"));
}

} // namespace
