/*
 * Checks that CRoomListModel holds appended rows back until Flush and then merges them into the
 * current sort order, while persistent indexes follow their rooms. It also checks that short rows,
 * nul characters, cell edits, header sorts and filters put rows in the expected places, and that
 * CompareCells orders numbers as numbers. The file also checks that CRoomListFilter parses words
 * and a '>n' member bound, matches rows, and only claims to narrow another filter when it does.
 * Each model test runs under QAbstractItemModelTester in fatal mode, so every signal must match
 * the change the model made.
 */
#include "chat/RoomListModel.h"

#include "support/QtPrinters.h"
#include "support/TestNames.h"

#include "chat/RoomListFilter.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The model under Qt's own checker, which fails on any signal that does not match the change.
class RoomListModelTest : public ::testing::Test {
protected:
    // The tester is attached before any column exists, so it also checks the column inserts; the
    // tests address Name, MemberCount and Topic as columns 0, 1 and 2.
    void SetUp() override {
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (const char* header : {"Name", "MemberCount", "Topic"})
            model.AddColumn(header);
    }

    void Add(const std::vector<QStringList>& rows) {
        for (const QStringList& row : rows)
            model.AppendRow(row);
    }
    // Reads the visible rows through Cell, so the list reflects the current sort and filter, not
    // the order of appending.
    QStringList Column(int column) const {
        QStringList cells;
        for (int r = 0; r < model.rowCount(); ++r)
            cells << model.Cell(r, column);
        return cells;
    }

    // Declared before the tester, so the tester is destroyed first and never checks a dead model.
    CRoomListModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(RoomListModelTest, RowsWaitForTheBatchThenJoinAtTheirSortedPlaces) {
    Add({{"#m", "4", "middle"}, {"#z", "1", ""}});
    // Appended rows wait unseen: rowCount stays 0 until Flush hands them to the view.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.PendingCount(), 2);
    model.Flush();
    EXPECT_EQ(Column(0), (QStringList{"#m", "#z"}));

    // The selection (a persistent index) stays on its room while a batch sorts in around it.
    const QPersistentModelIndex selected(model.index(1, 2));
    Add({{"#a", "2", "first"}, {"#q", "9", "q"}, {"#b", "3", "second"}});
    model.Flush();
    EXPECT_EQ(Column(0), (QStringList{"#a", "#b", "#m", "#q", "#z"}));
    // The selected #z cell moved from row 1 to row 4 as three names sorted in before it, and kept
    // its column.
    EXPECT_EQ(selected.row(), 4);
    EXPECT_EQ(selected.column(), 2);
    EXPECT_EQ(model.TotalCount(), 5);
    EXPECT_EQ(model.PendingCount(), 0);
    EXPECT_EQ(model.FindRow(u"#q"), 3);
    EXPECT_EQ(model.FindRow(u"#none"), -1);

    // Clear drops the columns as well as the rows and the count of all rows.
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.TotalCount(), 0);
}

TEST_F(RoomListModelTest, ShortRowsAndSeparatorsInCells) {
    const int id = model.AppendRow({"#short"});
    // The seven-character string holds a nul in its middle, which Column expects to read back as a
    // space.
    model.AppendRow({QString::fromLatin1("#nul\0in", 7), "2", "x"});
    model.Flush();
    EXPECT_EQ(Column(0), (QStringList{"#nul in", "#short"}));
    // A row given only a name reads empty in the columns it lacks, both through Cell and through
    // data().
    EXPECT_EQ(Column(2), (QStringList{"x", ""}));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "");
    // The id returned by AppendRow keeps finding its row after the sort: #short lands after "#nul
    // in", at row 1.
    EXPECT_EQ(model.RowOf(id), 1);
}

TEST_F(RoomListModelTest, AChangedCellTakesTheRowToItsNewPlace) {
    const int b = model.AppendRow({"#b", "1"});
    Add({{"#c", "2"}, {"#d", "3"}});
    model.Flush();
    // Sorted by count ascending, #b (1), #c (2), #d (3); raising #b to 7 must move it to the end
    // after the next Flush.
    model.sort(1, Qt::AscendingOrder);
    model.SetCell(b, 1, "7");
    model.Flush();
    EXPECT_EQ(Column(0), (QStringList{"#c", "#d", "#b"}));
    EXPECT_EQ(model.RowOf(b), 2);
    // A waiting row just takes the new text.
    const int e = model.AppendRow({"#e"});
    model.SetCell(e, 2, "topic of e");
    model.Flush();
    EXPECT_EQ(model.Cell(model.RowOf(e), 2), "topic of e");
    // An id with no row is ignored and queues nothing.
    model.SetCell(99, 0, "no such row");
    EXPECT_EQ(model.PendingCount(), 0);
}

TEST_F(RoomListModelTest, HeadersSortNumbersAsNumbersAndTextAsText) {
    Add({{"#b", "10", "beta"},
         {"#a", "9", "Alpha"},
         {"#c", "100", "alpha"},
         {"#d", "9", ""},
         {"#e", "", "x"}});
    model.Flush();
    EXPECT_EQ(Column(0), (QStringList{"#a", "#b", "#c", "#d", "#e"}));
    const QPersistentModelIndex selected(model.index(2, 0));
    // Ascending counts put the empty cell first, then #a and #d (both 9, split by name), then 10
    // and 100, showing numeric rather than text order.
    model.sort(1, Qt::AscendingOrder);
    // Equal counts fall back to the name; an empty cell is text and sorts before digits.
    EXPECT_EQ(Column(0), (QStringList{"#e", "#a", "#d", "#b", "#c"}));
    // The persistent index made on #c at row 2 still reads #c after the rows move.
    EXPECT_EQ(selected.data().toString(), "#c");
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(Column(0), (QStringList{"#c", "#b", "#d", "#a", "#e"}));
    model.sort(2, Qt::AscendingOrder);
    // Text compares by case, with capitals first, so "Alpha" precedes "alpha" and the later "Beta"
    // lands before both lowercase words.
    EXPECT_EQ(Column(2), (QStringList{"", "Alpha", "alpha", "beta", "x"}));
    // Rows arriving later join the chosen order.
    Add({{"#f", "1", "Beta"}});
    model.Flush();
    EXPECT_EQ(Column(2), (QStringList{"", "Alpha", "Beta", "alpha", "beta", "x"}));
    EXPECT_EQ(model.SortColumn(), 2);
}

struct CompareRow {
    const char* a;
    const char* b;
    int sign;
};

void PrintTo(const CompareRow& row, std::ostream* os) {
    *os << '"' << row.a << "\" vs \"" << row.b << '"';
}

class RoomListCompare : public ::testing::TestWithParam<CompareRow> {};

TEST_P(RoomListCompare, Sign) {
    const int order = CRoomListModel::CompareCells(QString::fromUtf8(GetParam().a),
                                                   QString::fromUtf8(GetParam().b));
    // Only the sign of CompareCells is checked, reduced to -1, 0 or 1.
    EXPECT_EQ((order > 0) - (order < 0), GetParam().sign);
}

// Digits compare by value, so leading zeros are equal and values past 32 bits still order. Mixed
// cells such as "#a10" compare as plain text, and an empty cell comes before "0".
INSTANTIATE_TEST_SUITE_P(Table, RoomListCompare,
                         ::testing::Values(CompareRow{"9", "10", -1}, CompareRow{"10", "9", 1},
                                           CompareRow{"007", "7", 0}, CompareRow{"0", "00", 0},
                                           CompareRow{"4294967295", "4294967296", -1},
                                           CompareRow{"#a10", "#a9", -1}, CompareRow{"B", "a", -1},
                                           CompareRow{"", "0", -1}, CompareRow{"%x", "#z", 1},
                                           CompareRow{"1a", "1", 1}),
                         [](const auto& info) {
                             return TextName(info.param.a) + "_vs_" + TextName(info.param.b);
                         });

TEST_F(RoomListModelTest, TheFilterNarrowsByNameTopicAndMembers) {
    Add({{"#linux", "40", "Kernel talk"},
         {"#music", "3", "LINUX radio"},
         {"#chat", "25", "general"},
         {"#odd", "many", "linux"}});
    model.Flush();
    const QPersistentModelIndex selected(model.index(0, 0)); // #chat
    struct Step {
        const char* text;
        QStringList rows;
    };
    // Words match name or topic regardless of case. #odd's count "many" passes a plain word but
    // fails any bound, and ">40" excludes 40 itself, since the bound is strict.
    for (const Step& step :
         {Step{"linux", {"#linux", "#music", "#odd"}}, Step{"LINUX kern", {"#linux"}},
          Step{"linux >3", {"#linux"}}, Step{"", {"#chat", "#linux", "#music", "#odd"}},
          Step{">24", {"#chat", "#linux"}}, Step{">40", {}}, Step{"nothing", {}}}) {
        model.SetFilter(CRoomListFilter(step.text));
        EXPECT_EQ(Column(0), step.rows) << step.text;
    }
    // A filtered list sorts by a header like a full one.
    model.SetFilter(CRoomListFilter("linux"));
    model.sort(1, Qt::DescendingOrder);
    // Under descending counts, the non-numeric "many" ranks above every number.
    EXPECT_EQ(Column(0), (QStringList{"#odd", "#linux", "#music"}));
    model.SetFilter(CRoomListFilter());
    // Dropping the filter keeps the descending count order for all four rows.
    EXPECT_EQ(Column(0), (QStringList{"#odd", "#linux", "#chat", "#music"}));
    model.sort(0, Qt::AscendingOrder);
    // Rows that arrive while a filter is set are filtered as they join.
    model.SetFilter(CRoomListFilter("radio"));
    Add({{"#radio", "5", ""}, {"#tv", "5", "no"}});
    model.Flush();
    // Only rows matching "radio" in name or topic join, yet TotalCount counts the filtered-out #tv
    // too.
    EXPECT_EQ(Column(0), (QStringList{"#music", "#radio"}));
    EXPECT_EQ(model.TotalCount(), 6);
    EXPECT_FALSE(selected.isValid()) << "the filter resets the rows; the view selects again";
}

struct FilterRow {
    const char* text;
    QStringList words;
    std::optional<std::uint32_t> moreThan;
};

void PrintTo(const FilterRow& row, std::ostream* os) {
    *os << '"' << row.text << '"';
}

class RoomListFilterParse : public ::testing::TestWithParam<FilterRow> {};

TEST_P(RoomListFilterParse, Parsed) {
    const CRoomListFilter filter(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(filter.Words(), GetParam().words);
    EXPECT_EQ(filter.MoreThan(), GetParam().moreThan);
    EXPECT_EQ(filter.IsEmpty(), GetParam().words.isEmpty() && !GetParam().moreThan);
}

// Of two bounds the last wins. A '>' without a plain unsigned number, including one past 32 bits,
// stays a word and sets no bound.
INSTANTIATE_TEST_SUITE_P(
    Table, RoomListFilterParse,
    ::testing::Values(FilterRow{"", {}, std::nullopt}, FilterRow{"  \t ", {}, std::nullopt},
                      FilterRow{"chat", {"chat"}, std::nullopt},
                      FilterRow{" chat  >20 linux", {"chat", "linux"}, 20u},
                      FilterRow{">0", {}, 0u}, FilterRow{">5 >7", {}, 7u},
                      FilterRow{">", {">"}, std::nullopt}, FilterRow{">x", {">x"}, std::nullopt},
                      FilterRow{">+5", {">+5"}, std::nullopt},
                      FilterRow{">99999999999", {">99999999999"}, std::nullopt}),
    [](const auto& info) { return TextName(info.param.text); });

TEST(RoomListFilter, NarrowingIsOnlyClaimedWhenItHolds) {
    const auto narrows = [](const char* narrower, const char* wider) {
        return CRoomListFilter(narrower).Narrows(CRoomListFilter(wider));
    };
    EXPECT_TRUE(narrows("lin", ""));
    EXPECT_TRUE(narrows("linux", "lin"));
    // Narrowing ignores case, as matching does.
    EXPECT_TRUE(narrows("LINUX", "lin"));
    EXPECT_TRUE(narrows("linux chat", "chat"));
    EXPECT_TRUE(narrows(">20", ">10"));
    EXPECT_FALSE(narrows(">10", ">20"));
    EXPECT_FALSE(narrows("lin", "linux"));
    // A filter without the wider one's bound can let in rows it excludes, so it is not a
    // narrowing.
    EXPECT_FALSE(narrows("chat", "chat >3"));
    EXPECT_FALSE(narrows("", "x"));
}

TEST(RoomListFilter, MatchesNameOrTopicAndCounts) {
    const CRoomListFilter filter("café >2");
    // Case-insensitive matching folds É as well; the count must exceed 2 and be present, so "2"
    // and an empty count both fail.
    EXPECT_TRUE(filter.Matches(u"#CAFÉ", u"", u"3"));
    EXPECT_TRUE(filter.Matches(u"#x", u"le Café", u"10"));
    EXPECT_FALSE(filter.Matches(u"#x", u"le Café", u"2"));
    EXPECT_FALSE(filter.Matches(u"#x", u"le Café", u""));
    EXPECT_FALSE(filter.Matches(u"#x", u"tea", u"10"));
}

} // namespace
