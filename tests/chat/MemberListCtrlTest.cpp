/*
 * Checks that CMemberListCtrl's selection queries stay correct and that a room's member list stops
 * at its row cap. The parameterised test fills a shown list with six nicknames and runs one
 * action: programmatic selects, deletes, a rename, an add, or real mouse clicks. It then requires
 * SelectedMembers, a row-by-row walk of isSelected, and SelectedMember to agree on the selected
 * names in row order. The cap test feeds a room more joins than kMaxRows during a listing. It
 * checks that the list stops at the cap, that the full line reaches the history pane, and that the
 * list takes one member again after another leaves.
 */
#include "chat/MemberListCtrl.h"

#include "chat/ChatRoom.h"
#include "chat/MemberEvents.h"
#include "display/History.h"
#include "settings/ChatSettings.h"

#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The selection as a walk over every row sees it: what the selection queries must agree with.
std::vector<std::string> WalkedSelection(const CMemberListCtrl& list) {
    std::vector<std::string> names;
    for (int row = 0; row < list.RowCount(); ++row) {
        if (list.topLevelItem(row)->isSelected())
            names.push_back(list.RowText(row));
    }
    return names;
}

// Clicks the centre of the row's visual rect on the viewport, so the row needs a laid-out,
// on-screen rect; the test sizes the list and shows its window before any action runs.
void Click(CMemberListCtrl& list, int row, Qt::KeyboardModifiers modifiers) {
    const QRect rect = list.visualItemRect(list.topLevelItem(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, rect.center());
}

// One table row: the name used for the instance and its printout, the action on the filled list,
// and the nicknames expected as selected, in row order.
struct SelectionCase {
    const char* name;
    std::function<void(CMemberListCtrl&)> act;
    std::vector<std::string> selected;
};

// Prints only the case name, so gtest names the row in failure output instead of trying to print
// the std::function.
void PrintTo(const SelectionCase& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class MemberListSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(MemberListSelection, QueriesFollowEveryChangeOfRowsAndSelection) {
    QWidget window;
    // The window is the list's Qt parent and deletes it when it goes out of scope, so the raw
    // pointer needs no delete.
    auto* list = new CMemberListCtrl(&window);
    list->resize(200, 400);
    window.show();
    for (const char* nick : {"ann", "bob", "cid", "dee", "eve", "fay"})
        list->AddRow(nick, 0);

    GetParam().act(*list);

    // All three queries are compared against one vector; SelectedMember must give its first entry,
    // or an empty string when nothing is selected.
    const std::vector<std::string>& expected = GetParam().selected;
    EXPECT_EQ(list->SelectedMembers(), expected);
    EXPECT_EQ(WalkedSelection(*list), expected);
    EXPECT_EQ(list->SelectedMember(), expected.empty() ? std::string() : expected.front());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemberListSelection,
    ::testing::Values(SelectionCase{"NothingSelected", [](CMemberListCtrl&) {}, {}},
                      // Selected late in the list first: the first in row order still comes first.
                      SelectionCase{"FirstInRowOrder",
                                    [](CMemberListCtrl& l) {
                                        // Row 4 (eve) is selected before row 1 (bob), yet the
                                        // expected order is bob, eve.
                                        l.SelectRow(4);
                                        l.SelectRow(1);
                                    },
                                    {"bob", "eve"}},
                      SelectionCase{"Deselected",
                                    [](CMemberListCtrl& l) {
                                        l.SelectRow(1);
                                        l.SelectRow(2);
                                        // Passing false deselects bob and leaves cid's selection
                                        // alone.
                                        l.SelectRow(1, false);
                                    },
                                    {"cid"}},
                      SelectionCase{"RowAboveDeleted",
                                    [](CMemberListCtrl& l) {
                                        l.SelectRow(3);
                                        // Deleting row 0 moves dee from row 3 to row 2; the
                                        // selection must follow the item, not the row number.
                                        l.DeleteRow(0);
                                    },
                                    {"dee"}},
                      SelectionCase{"SelectedRowDeleted",
                                    [](CMemberListCtrl& l) {
                                        l.SelectRow(2);
                                        l.SelectRow(4);
                                        // cid (row 2) and eve (row 4) are selected; deleting row 2
                                        // drops cid with its row and leaves eve, now on row 3.
                                        l.DeleteRow(2);
                                    },
                                    {"eve"}},
                      SelectionCase{"RenamedAndAddedAfter",
                                    [](CMemberListCtrl& l) {
                                        l.SelectRow(5);
                                        // A rename keeps the row selected and the queries report
                                        // the new text; the row added after is not selected.
                                        l.SetRowText(5, "fay2");
                                        l.AddRow("gus", 0);
                                    },
                                    {"fay2"}},
                      SelectionCase{"ClickThenShiftClickThenControlClick",
                                    [](CMemberListCtrl& l) {
                                        // Plain click selects bob (row 1); Shift-click extends to
                                        // rows 1 to 3 (bob, cid, dee); Control-click on row 2
                                        // toggles cid off; Control-click on row 5 adds fay.
                                        Click(l, 1, Qt::NoModifier);
                                        Click(l, 3, Qt::ShiftModifier);
                                        Click(l, 2, Qt::ControlModifier);
                                        Click(l, 5, Qt::ControlModifier);
                                    },
                                    {"bob", "dee", "fay"}},
                      SelectionCase{"ClickReplacesSelection",
                                    [](CMemberListCtrl& l) {
                                        l.SelectRow(0);
                                        l.SelectRow(2);
                                        // A plain click replaces selections made through
                                        // SelectRow, just as it replaces those made by clicking.
                                        Click(l, 4, Qt::NoModifier);
                                    },
                                    {"eve"}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) {
        // The case name becomes the instance suffix, so every name in the table must be a unique,
        // valid gtest identifier.
        return std::string(info.param.name);
    });

CItemBag MemberBag(const std::string& nickname) {
    CItemBag bag = CItemBag::Make("Member");
    bag.SetItem("Nickname", CVariant::String(nickname));
    return bag;
}

constexpr const char* kFullLine =
    "*** The member list is full at 50000 members; more members are in this room but not "
    "listed ***\n";

int CountOf(const QString& text, const QString& part) {
    return int(text.count(part));
}

// A room with real panes takes members up to the cap, says so once, and lists again when a
// member leaves.
TEST(MemberListCap, ListStopsAtTheCapWithOneLineAndTakesMembersAgainWhenOneLeaves) {
    CChatSettings settings;
    QWidget view;
    // The view serves as both pane arguments of the room, and the room's history is read below to
    // count the full line.
    auto room = std::make_unique<CChatRoom>(settings, &view, &view);
    CMemberListCtrl& list = *room->memberList;
    // Compared after trimmed(), so the trailing newline in kFullLine does not affect the count.
    const QString fullLine = QString::fromLatin1(kFullLine);

    MemberEvents::ListBegin(*room);
    // Three joins past the cap: the first kMaxRows, m0 up to m49999 as checked below, fill the
    // list, and the last three are refused.
    for (int i = 0; i < CMemberListCtrl::kMaxRows + 3; ++i) {
        const std::string nick = "m" + std::to_string(i);
        MemberEvents::Joined(*room, nick, MemberBag(nick));
    }
    MemberEvents::ListEnd(*room);
    ASSERT_EQ(list.RowCount(), CMemberListCtrl::kMaxRows);
    EXPECT_EQ(list.RowText(CMemberListCtrl::kMaxRows - 1), "m49999");
    // The three refused joins write the full line only once.
    EXPECT_EQ(CountOf(room->history->toPlainText(), fullLine.trimmed()), 1);

    // m0 leaving frees one place: late1 takes the last row, kMaxRows - 1, and late2 finds the list
    // full again, so FindRow gives -1 and the pane gains a second full line.
    MemberEvents::Left(*room, "m0");
    MemberEvents::Joined(*room, "late1", MemberBag("late1"));
    MemberEvents::Joined(*room, "late2", MemberBag("late2"));
    EXPECT_EQ(list.FindRow("late1"), CMemberListCtrl::kMaxRows - 1);
    EXPECT_EQ(list.FindRow("late2"), -1);
    const QString pane = room->history->toPlainText();
    EXPECT_EQ(CountOf(pane, fullLine.trimmed()), 2);
    // Joins after the listing still show their lines, listed or not.
    EXPECT_TRUE(pane.endsWith(QStringLiteral("late2 has joined the conversation\n")));
}

} // namespace
