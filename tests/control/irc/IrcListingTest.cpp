/*
 * Tests IrcListing, which turns a room-list query into a LIST or LISTX line, parses the server's
 * reply rows into Row values, and filters rows by member count. A Query (a name mask plus a least
 * member count) is read from a CItemBag, built into a line that depends on the server's ELIST or
 * LISTX support, and then PassesQuery applies the count to each parsed Row. The PrintTo overloads
 * sit in namespace IrcListing so gtest finds them by argument-dependent lookup.
 */
#include "control/irc/IrcListing.h"

#include "IrcTestPrinters.h"

#include "control/ItemBag.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace IrcListing {

// Prints "-" for each empty optional field, so a missing value is easy to tell apart from an empty
// one in failure output.
void PrintTo(const Row& row, std::ostream* os) {
    *os << '{' << row.name.toStdString() << ' ' << row.members << " \"" << row.topic.toStdString()
        << "\" modes=" << (row.modeLetters ? row.modeLetters->toStdString() : "-")
        << " limit=" << (row.limit ? std::to_string(*row.limit) : "-")
        << " pics=" << (row.pics ? row.pics->toStdString() : "-") << '}';
}

void PrintTo(const Query& query, std::ostream* os) {
    *os << '{' << query.nameMask.toStdString() << ' ' << query.minMembers << '}';
}

} // namespace IrcListing

namespace {

using IrcListing::Query;
using IrcListing::Row;

// An empty bag, or a bag with no known items, gives the default Query. "Name" sets the mask and
// "MinMemberCount" the least count; other items are ignored. A reference is followed to its value,
// and the negative count -4 gives 0. A string, even one holding digits, is not taken as a count.
TEST(IrcListing, QueryFromTheBag) {
    EXPECT_EQ(IrcListing::QueryFromBag(CItemBag()), Query{});
    CItemBag bag = CItemBag::Make("Query");
    EXPECT_EQ(IrcListing::QueryFromBag(bag), Query{});
    bag.SetItem("Name", CVariant::String("#chat*"));
    bag.SetItem("MinMemberCount", CVariant::Long(21));
    bag.SetItem("Other", CVariant::Long(5));
    EXPECT_EQ(IrcListing::QueryFromBag(bag), (Query{"#chat*", 21}));
    bag.SetItem("MinMemberCount", CVariant::Reference(CVariant::Short(-4)));
    EXPECT_EQ(IrcListing::QueryFromBag(bag), (Query{"#chat*", 0}));
    bag.SetItem("MinMemberCount", CVariant::String("12"));
    EXPECT_EQ(IrcListing::QueryFromBag(bag).minMembers, 0) << "only a number is a count";
}

struct LineRow {
    const char* name;
    QByteArray built;
    QByteArray expected;
};

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

class IrcListingLines : public ::testing::TestWithParam<LineRow> {};

// LIST adds ">n" only when ELIST contains 'U', checked regardless of case; "CMNT" gives a bare
// LIST. A mask with a space is dropped but the count is kept. LISTX writes the mask as an "N="
// term, escaping space as \b, comma as \c and CR and LF as \r and \n. It joins the terms with
// commas and adds the limit number only when there is at least one term, so an empty query gives a
// bare "LISTX".
TEST_P(IrcListingLines, Built) {
    EXPECT_EQ(GetParam().built, GetParam().expected);
}

// ">n" means more than n members: the least count n+1 is asked for as ">n".
INSTANTIATE_TEST_SUITE_P(
    Table, IrcListingLines,
    ::testing::Values(
        LineRow{"list_all", IrcListing::ListLine({}, "CMNTU"), "LIST"},
        LineRow{"list_mask", IrcListing::ListLine({"#a*", 0}, ""), "LIST #a*"},
        LineRow{"list_min_elist", IrcListing::ListLine({{}, 21}, "CMNTU"), "LIST >20"},
        LineRow{"list_min_lowercase_elist", IrcListing::ListLine({{}, 1}, "u"), "LIST >0"},
        LineRow{"list_mask_and_min", IrcListing::ListLine({"#a*", 3}, "MU"), "LIST #a* >2"},
        LineRow{"list_min_without_elist", IrcListing::ListLine({{}, 21}, "CMNT"), "LIST"},
        LineRow{"list_bad_mask", IrcListing::ListLine({"#a b", 2}, "U"), "LIST >1"},
        LineRow{"listx_all", IrcListing::ListxLine({}, 500), "LISTX"},
        LineRow{"listx_min", IrcListing::ListxLine({{}, 21}, 500), "LISTX >20 500"},
        LineRow{"listx_mask_escaped", IrcListing::ListxLine({"%#My Room*", 0}, 50),
                "LISTX N=%#My\\bRoom* 50"},
        LineRow{"listx_mask_and_min", IrcListing::ListxLine({"*chat*", 3}, 200),
                "LISTX N=*chat*,>2 200"},
        LineRow{"listx_line_break_quoted", IrcListing::ListxLine({"#a\r\nQUIT,x", 0}, 200),
                "LISTX N=#a\\r\\nQUIT\\cx 200"},
        LineRow{"listx_mask_of_a_colon", IrcListing::ListxLine({":x", 0}, 200), "LISTX N=:x 200"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of reply parameters, and the Row they must parse to; nullopt means parsing must fail.
struct ParseRow {
    const char* name;
    QStringList params;
    std::optional<Row> expected;
};

void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

class IrcListingRows : public ::testing::TestWithParam<ParseRow> {};

TEST_P(IrcListingRows, Parsed) {
    const ParseRow& row = GetParam();
    // The row's name prefix chooses the parser, so renaming a row to or from "listx" changes which
    // function it tests.
    const bool listx = QString::fromLatin1(row.name).startsWith("listx");
    const auto parsed =
        listx ? IrcListing::ParseListxRow(row.params) : IrcListing::ParseListRow(row.params);
    // Success or failure is compared first, so a mismatch is reported without dereferencing an
    // empty result.
    ASSERT_EQ(parsed.has_value(), row.expected.has_value());
    if (parsed) {
        EXPECT_EQ(*parsed, *row.expected);
    }
}

// The LIST rows take own nick, channel, count and topic. A leading "[+letters ...]" block gives
// the mode letters, and its arguments are dropped. The block ends at the first ']', and one blank
// after it is taken. A block that is unclosed, has no letters or has a non-letter stays in the
// topic. The LISTX rows read the count and limit counting back from the end, past any mode
// arguments. When the last two parameters are numbers, there is no topic. A very large value in
// the limit position is not kept as a limit.
INSTANTIATE_TEST_SUITE_P(
    Table, IrcListingRows,
    ::testing::Values(
        ParseRow{"list_plain", {"me", "#a", "5", "hello"}, Row{"#a", 5, "hello", {}, {}, {}}},
        ParseRow{"list_no_topic", {"me", "#a", "5"}, Row{"#a", 5, "", {}, {}, {}}},
        ParseRow{"list_modes_and_key",
                 {"me", "#t", "2", "[+knt sesame] hello world"},
                 Row{"#t", 2, "hello world", "knt", {}, {}}},
        ParseRow{"list_modes_only", {"me", "#t", "2", "[+nt]"}, Row{"#t", 2, "", "nt", {}, {}}},
        ParseRow{"list_bracket_text_is_topic",
                 {"me", "#t", "2", "[news] today"},
                 Row{"#t", 2, "[news] today", {}, {}, {}}},
        ParseRow{"list_modes_then_topic_unspaced",
                 {"me", "#t", "2", "[+n]hi"},
                 Row{"#t", 2, "hi", "n", {}, {}}},
        ParseRow{"list_modes_one_blank_taken",
                 {"me", "#t", "2", "[+nt k]  two"},
                 Row{"#t", 2, " two", "nt", {}, {}}},
        ParseRow{"list_modes_unclosed_is_topic",
                 {"me", "#t", "2", "[+nt key"},
                 Row{"#t", 2, "[+nt key", {}, {}, {}}},
        ParseRow{"list_modes_without_letters_is_topic",
                 {"me", "#t", "2", "[+] x"},
                 Row{"#t", 2, "[+] x", {}, {}, {}}},
        ParseRow{"list_modes_not_letters_is_topic",
                 {"me", "#t", "2", "[+n1] x"},
                 Row{"#t", 2, "[+n1] x", {}, {}, {}}},
        ParseRow{"list_modes_argument_ends_at_first_bracket",
                 {"me", "#t", "2", "[+k a]b] c"},
                 Row{"#t", 2, "b] c", "k", {}, {}}},
        ParseRow{"list_count_not_a_number", {"me", "#a", "many", "x"}, std::nullopt},
        ParseRow{"list_too_short", {"me", "#a"}, std::nullopt},
        ParseRow{"listx_draft",
                 {"me", "%#My\\bRoom", "+tn", "3", "50", "topic text"},
                 Row{"%#My\\bRoom", 3, "topic text", "tn", 50, {}}},
        ParseRow{"listx_creation_time_is_no_limit",
                 {"me", "%#Sala", "+nt", "2", "1797364677", "hi"},
                 Row{"%#Sala", 2, "hi", "nt", {}, {}}},
        // A member sees the key and limit after the modes: the numbers still come from the end.
        ParseRow{"listx_mode_arguments",
                 {"me", "%#Keyed", "+ntlk", "10", "sesame", "2", "1797364677", "locked"},
                 Row{"%#Keyed", 2, "locked", "ntlk", {}, {}}},
        ParseRow{"listx_no_topic", {"me", "#r", "+n", "4", "0"}, Row{"#r", 4, "", "n", 0, {}}},
        ParseRow{"listx_arguments_no_topic",
                 {"me", "#r", "+k", "key", "4", "12"},
                 Row{"#r", 4, "", "k", 12, {}}},
        ParseRow{"listx_too_short", {"me", "#r", "+n", "4"}, std::nullopt},
        ParseRow{"listx_garbage", {"me", "#r", "+n", "x", "y", "z"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The default query passes every row. A count equal to the least count passes, and one below it
// does not.
TEST(IrcListing, RowsBelowTheLeastCountDoNotPass) {
    const Row row{"#a", 5, "", {}, {}, {}};
    EXPECT_TRUE(IrcListing::PassesQuery(row, {}));
    EXPECT_TRUE(IrcListing::PassesQuery(row, {{}, 5}));
    EXPECT_FALSE(IrcListing::PassesQuery(row, {{}, 6}));
}

} // namespace
