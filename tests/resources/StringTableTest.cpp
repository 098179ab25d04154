/*
 * Checks the built-in string table that LoadString and LoadQString read from. A sample of ids must
 * return exact bytes, including trailing blanks and escapes turned into real characters. Ids with
 * no entry, including 0, -1 and both int limits, must give an empty string. A separate pass over
 * StringTableEntries requires unique, strictly ascending ids, text for every entry, and a lookup
 * that agrees with each entry.
 */
#include "resources/StringTable.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

struct Row {
    int id;
    std::string text;
};

// Failure messages name a row by its id alone.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.id;
}

// Exact bytes: trailing blanks size the status panes, escapes must have become real
// newlines and backslashes, and a number without text must give "".
const Row kRows[] = {
    {20000, "says"},
    {20033, "whispers to %s"},
    {20128, "!"},
    {20512, "notifies"},
    {21024, "informs"},
    {22048, "translates"},
    {20003, ""},
    {20900, "Input: None         "},
    {20901, "Input: English      "},
    {20902, "Input: French       "},
    {20903, "Input: German       "},
    {20904, "Input: Italian      "},
    {20905, "Input: Portuguese   "},
    {20906, "Input: Spanish      "},
    {20907, ""},
    {20908, ""},
    {20909, ""},
    {20910, "Read: None          "},
    {20911, "Read: English       "},
    {20912, "Read: French       "},
    {20913, "Read: German       "},
    {20914, "Read: Italian      "},
    {20915, "Read: Portuguese   "},
    {20916, "Read: Spanish      "},
    {20917, ""},
    {20918, ""},
    {20919, ""},
    {20920, "Room: None         "},
    {20921, "Room: English      "},
    {20922, "Room: French       "},
    {20923, "Room: German       "},
    {20924, "Room: Italian      "},
    {20925, "Room: Portuguese   "},
    {20926, "Room: Spanish      "},
    {21000, "Disconnected         "},
    {21001, "Connecting           "},
    {21002, "Connected            "},
    {21003, "Logging On           "},
    {21004, "Logged On            "},
    {21005, "Disconnecting        "},
    {21006, ""},
    {21009, " "},
    {21010, "IRC: "},
    {21011, "IRCX: "},
    {22002, "Server message of the day:\n"},
    {22005, ""},
    {23005, "Already in the room.  You may not enter a room twice"},
    {32777, "Rooms "},
    {32797, "Connect to the server and Log In\nConnect && Log In"},
    {32805, ""},
    {32863, "Prevents the active window from scrolling.\nScroll Lock (Ctrl+Q) / Unlock (Ctrl+Q)"},
    {33000, "Parlevox failed to load MSChatPr.ocx.\nYou might need to install it."},
    {33008, "Software\\Brevanto\\"},
    {34199, ""},
    {34202, "EndsWith"},
    {57344, "Parlevox 3.0"},
    {61212, "You have been invited to %s channel by %s.\nDo you wish to join?"},
    {62103, "Member List BackColor"},
    {62310, "Room List Text"},
    {62324, "The room name must begin with \"#\" or \"%#\"."},
    {0, ""},
    {-1, ""},
    {INT_MIN, ""},
    {INT_MAX, ""},
};

class StringTableText : public testing::TestWithParam<Row> {};

TEST_P(StringTableText, IsExact) {
    const Row& row = GetParam();
    EXPECT_EQ(LoadString(row.id), row.text);
    EXPECT_EQ(LoadQString(row.id), QString::fromStdString(row.text));
}

// The id is widened to long long so that negating INT_MIN cannot overflow; it becomes
// "IdMinus2147483648".
INSTANTIATE_TEST_SUITE_P(Sample, StringTableText, testing::ValuesIn(kRows), [](const auto& info) {
    // Names take no minus sign.
    const long long id = info.param.id;
    return (id < 0 ? "IdMinus" : "Id") + std::to_string(id < 0 ? -id : id);
});

// Entries must have text, so a sample row that expects "" can only pass when its id has no entry
// at all. Starting previous at INT_MIN with a strict comparison means an entry with id INT_MIN
// would be reported as out of order.
TEST(StringTable, IdsAreUniqueAscendingAndEveryEntryHasText) {
    std::set<int> seen;
    int previous = INT_MIN;
    for (const StringTableEntry& entry : StringTableEntries()) {
        EXPECT_TRUE(seen.insert(entry.id).second) << "duplicate id " << entry.id;
        EXPECT_LT(previous, entry.id) << "out of order at " << entry.id;
        EXPECT_FALSE(entry.text.empty()) << "empty text at " << entry.id;
        EXPECT_EQ(LoadString(entry.id), entry.text) << "lookup misses " << entry.id;
        previous = entry.id;
    }
}

// The two texts are joined with nothing between them, so the trailing backslash of entry 33008 is
// what separates the key from the title.
TEST(StringTable, RegistryKeyIsKeyTextFollowedByTitle) {
    EXPECT_EQ(LoadString(33008) + LoadString(57344), "Software\\Brevanto\\Parlevox 3.0");
}

} // namespace
