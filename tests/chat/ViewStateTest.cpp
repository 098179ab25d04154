// The state the view shares with the chat parts: tabs, selection and the room records by tab.
#include "chat/ViewState.h"

#include "chat/ChatRoom.h"
#include "control/MsChatPr.h"
#include "settings/ChatSettings.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The single step each row applies once its rooms are added and its tab is selected.
enum class Op { Add, Remove, Select };

// One table row, with the setup (rooms, selected), the step (op, index) and the expected outcome
// (result, currentTab, names).
struct StateRow {
    const char* name;
    int rooms;    // rooms on tabs 2.. before the step, named "r2", "r3", ... by their first tab
    int selected; // the tab selected before the step
    Op op;
    int index;  // the tab that Remove and Select work on
    int result; // Add: the new tab or -1; Remove: 1 when a record came off; Select: 1 on success
    // The tab expected to be selected after the step.
    int currentTab;
    std::vector<std::string> names; // the rooms in tab order after the step
};

// The row as the test listing shows it.
void PrintTo(const StateRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class ViewStateSteps : public ::testing::TestWithParam<StateRow> {
protected:
    CChatSettings settings;
    QWidget panes;
    CViewState state;

    // Gives the record the tab one past LastTab(). On an empty state LastTab() is 1, so the first
    // record gets tab 2, the same number AddRoom is expected to return for it.
    std::unique_ptr<CChatRoom> Record(const std::string& name) {
        auto room = std::make_unique<CChatRoom>(settings, &panes, &panes);
        room->roomName = name;
        room->tabIndex = state.LastTab() + 1;
        return room;
    }

    // Lists the names in the order Rooms() yields them, which the rows state as tab order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const CChatRoom* room : state.Rooms())
            names.push_back(room->roomName);
        return names;
    }
};

TEST_P(ViewStateSteps, LeaveTabsAndSelectionAsExpected) {
    const StateRow& row = GetParam();
    // Room i must land on tab i + 2, so the rooms fill tabs 2, 3, … in the order they are added.
    // ASSERT stops the row if the setup itself goes wrong.
    for (int i = 0; i < row.rooms; ++i)
        ASSERT_EQ(state.AddRoom(Record("r" + std::to_string(i + 2))), i + 2);
    // The row's starting selection must itself be accepted, or the step would begin from the wrong
    // state.
    ASSERT_TRUE(state.Select(row.selected));
    int result = 0;
    switch (row.op) {
    case Op::Add:
        result = state.AddRoom(Record("new"));
        break;
    case Op::Remove:
        // The bool is turned into 1 or 0 so that every op compares against the one int column.
        result = state.RemoveRoom(row.index) ? 1 : 0;
        break;
    case Op::Select:
        result = state.Select(row.index) ? 1 : 0;
        break;
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(state.CurrentTab(), row.currentTab);
    EXPECT_EQ(Names(), row.names);
    // LastTab() follows the room count. With two rooms left it is kFirstRoomTab + 1; with none it
    // sits one below the first room tab.
    EXPECT_EQ(state.LastTab(), CViewState::kFirstRoomTab - 1 + int(row.names.size()));
    // Every record knows its tab and is found there, and no record is left past the last tab.
    for (int tab = CViewState::kFirstRoomTab; tab <= state.LastTab(); ++tab) {
        ASSERT_NE(state.RoomAt(tab), nullptr) << tab;
        EXPECT_EQ(state.RoomAt(tab)->tabIndex, tab);
    }
    // Nothing may be left one past the last tab, so a removal must shift the later records down
    // instead of leaving a gap.
    EXPECT_EQ(state.RoomAt(state.LastTab() + 1), nullptr);
    // CurrentRoom() must agree with a lookup of the selected tab. IsRoomTab() must be true only
    // from the first room tab on.
    EXPECT_EQ(state.CurrentRoom(), state.RoomAt(state.CurrentTab()));
    EXPECT_EQ(state.IsRoomTab(), state.CurrentTab() >= CViewState::kFirstRoomTab);
}

// Builds the expected names r2 … r(count + 1), then adds the optional last one. For example,
// Rooms(2, "new") gives {"r2", "r3", "new"}.
std::vector<std::string> Rooms(int count, const char* last = nullptr) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("r" + std::to_string(i + 2));
    if (last)
        names.push_back(last);
    return names;
}

// The removal rows trace the renumbering. With r2, r3, r4 on tabs 2–4 and tab 3 selected, removing
// tab 3 keeps tab 3 selected, which now holds r4. Removing the last tab 4 moves the selection back
// to 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewStateSteps,
    ::testing::Values(
        StateRow{"AddGoesAfterTheLastAndLeavesTheSelection", 2, 0, Op::Add, 0, 4, 0,
                 Rooms(2, "new")},
        StateRow{"AddToAFullViewIsRefused", 48, 1, Op::Add, 0, -1, 1, Rooms(48)},
        StateRow{"SelectARoomTab", 2, 0, Op::Select, 3, 1, 3, Rooms(2)},
        StateRow{"SelectTheServerTab", 2, 2, Op::Select, 1, 1, 1, Rooms(2)},
        StateRow{"SelectPastTheLastTabChangesNothing", 1, 2, Op::Select, 3, 0, 2, Rooms(1)},
        StateRow{"SelectBelowZeroChangesNothing", 1, 1, Op::Select, -1, 0, 1, Rooms(1)},
        StateRow{"RemoveTheCurrentMiddleTabSelectsTheNextAtItsPlace",
                 3,
                 3,
                 Op::Remove,
                 3,
                 1,
                 3,
                 {"r2", "r4"}},
        StateRow{
            "RemoveTheCurrentLastTabSelectsTheOneBefore", 3, 4, Op::Remove, 4, 1, 3, {"r2", "r3"}},
        StateRow{"RemoveTheOnlyRoomSelectsTheServerTab", 1, 2, Op::Remove, 2, 1, 1, {}},
        StateRow{
            "RemoveAnotherTabSelectsTheTabAtItsPlace", 3, 0, Op::Remove, 2, 1, 2, {"r3", "r4"}},
        StateRow{"RemoveTheServerTabChangesNothing", 2, 3, Op::Remove, 1, 0, 3, Rooms(2)},
        StateRow{"RemovePastTheLastTabChangesNothing", 2, 3, Op::Remove, 4, 0, 3, Rooms(2)}),
    [](const auto& info) { return std::string(info.param.name); });

// Ties the records to room objects from a control's room collection, then checks that lookup by
// object follows the tabs as they are renumbered.
TEST(ViewState, RoomsAreFoundByTheirRoomObjectWhereverTheyMove) {
    CChatSettings settings;
    QWidget panes;
    std::unique_ptr<CMsChatPr> control(CMsChatPr::Create(nullptr));
    ASSERT_NE(control, nullptr);
    CViewState state;
    std::vector<CChatRoom*> records;
    for (const char* name : {"#a", "#b", "#c"}) {
        auto room = std::make_unique<CChatRoom>(settings, &panes, &panes);
        room->roomCollection = control->RoomCollection();
        room->roomObject = room->roomCollection.AddRoom(CVariant::Long(1), CVariant::String(name));
        // Each record is given the next tab before AddRoom, so #a, #b and #c sit on tabs 2, 3 and
        // 4.
        room->tabIndex = state.LastTab() + 1;
        records.push_back(room.get());
        state.AddRoom(std::move(room));
    }
    const CRoomObject third = records[2]->roomObject;
    EXPECT_EQ(state.LookupRoom(third), 4);
    EXPECT_EQ(state.RoomRecord(third), records[2]);
    EXPECT_TRUE(state.Holds(records[0]));

    // Removing tab 2 takes #a away, so #c moves from tab 4 to tab 3.
    state.RemoveRoom(2);
    EXPECT_FALSE(state.Holds(records[0]));
    EXPECT_EQ(state.LookupRoom(third), 3);
    EXPECT_EQ(state.RoomRecord(third), records[2]);

    // This object is in the collection but has no record in the state, so both lookups fail, as
    // they do for a default-constructed object.
    const CRoomObject stray =
        records[1]->roomCollection.AddRoom(CVariant::Long(1), CVariant::String("#x"));
    EXPECT_EQ(state.LookupRoom(stray), -1);
    EXPECT_EQ(state.RoomRecord(stray), nullptr);
    EXPECT_EQ(state.RoomRecord(CRoomObject()), nullptr);

    state.RemoveAllRooms();
    // With every room gone, the last tab falls back to 1, one below the first room tab.
    EXPECT_EQ(state.LastTab(), 1);
    EXPECT_TRUE(state.Rooms().empty());
    EXPECT_EQ(state.LookupRoom(third), -1);
}

// Checks the defaults first: disconnected, protocol -1, rooms listed at log-on. SetConnection's
// second argument becomes the server protocol.
TEST(ViewState, ConnectionAndUserFlagsAreKept) {
    CViewState state;
    EXPECT_EQ(state.Connection(), ConnectionState::Disconnected);
    EXPECT_EQ(state.ServerProtocol(), -1);
    EXPECT_TRUE(state.ListRoomsAtLogon());
    state.SetConnection(ConnectionState::LoggedOn, 1);
    EXPECT_TRUE(state.IsConnection(ConnectionState::LoggedOn));
    EXPECT_EQ(state.ServerProtocol(), 1);
    state.SetOwnRights({.sysop = true, .owner = false});
    EXPECT_TRUE(state.OwnRights().sysop);
    EXPECT_FALSE(state.OwnRights().owner);
}

} // namespace
