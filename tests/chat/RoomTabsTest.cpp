/*
 * Tests the room-tab manager: its room-name rules, removing a tab and which tab gets selected
 * afterwards, tab marks, finding open rooms and members, entering rooms through the dialog, the
 * key dialog while tabs shift under it, and the commands and colours that follow the tabs. Rooms
 * are made with AddRoom straight into the view's slots, with no server, so tab 0 is the room list,
 * tab 1 the server and rooms start at tab 2. After each change ExpectConsistent checks that the
 * tabs, the room slots and the shown history still agree.
 */
#include "chat/RoomTabs.h"

#include "RoomsChatFixture.h"
#include "support/TempConfigHome.h"
#include "support/TestNames.h"

#include "app/GabbexView.h"
#include "app/RoomsTab.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/EnterRoomDlg.h"
#include "chat/MemberEvents.h"
#include "chat/MemberListCtrl.h"
#include "chat/PasswordDlg.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QLineEdit>

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// problem is 0 for an accepted name, otherwise the code RoomNameProblem returns.
struct NameRow {
    const char* name;
    int problem;
};

// The row as the test listing shows it.
void PrintTo(const NameRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class RoomNameRules : public ::testing::TestWithParam<NameRow> {};

TEST_P(RoomNameRules, AcceptOrNameTheRefusal) {
    EXPECT_EQ(RoomNameProblem(GetParam().name), GetParam().problem) << GetParam().name;
}

// Rows with a bare prefix, no prefix or an empty name share one code; names with a space share
// another. The test names are built with TextName because the raw names hold characters a gtest
// name cannot.
INSTANTIATE_TEST_SUITE_P(Table, RoomNameRules,
                         ::testing::Values(NameRow{"#a", 0}, NameRow{"%#a", 0},
                                           NameRow{"#MyChatRoom", 0}, NameRow{"#", 62324},
                                           NameRow{"%#", 62324}, NameRow{"%a", 62324},
                                           NameRow{"a#", 62324}, NameRow{"", 62324},
                                           NameRow{"#a b", 62325}, NameRow{"%#a b", 62325},
                                           NameRow{"# ", 62325}),
                         [](const auto& info) { return TextName(info.param.name); });

// A real view with its real control (not connected), the room parts installed and every
// prompt answered by the test.
class RoomTabsTest : public RoomsChatFixture {
protected:
    CRoomTabs* roomTabs = nullptr;

    void SetUp() override {
        RoomsChatFixture::SetUp();
        // Stops here when the fixture's own setup failed, so a missing view is never used.
        if (HasFatalFailure())
            return;
        roomTabs = &view->Chat().RoomTabs();
        ASSERT_NE(roomTabs, nullptr);
        view->resize(640, 400);
        // Cleared so each test sees only the prompts it causes itself.
        messages.clear();
    }

    // A room tab whose room object exists but was never asked to enter.
    CChatRoom& AddRoom(const std::string& name) {
        // Opens a new slot at the next tab, which LastTab then reports.
        EXPECT_TRUE(view->NewRoomTab());
        CChatRoom& room = *view->State().RoomAt(view->State().LastTab());
        room.roomName = name;
        room.tabIndex = view->State().LastTab();
        // Key is the name plus the tab index, e.g. "#a2" for the first room, the same form the
        // entering path gives ("#ok2", "#room4").
        room.roomKey = name + std::to_string(view->State().LastTab());
        room.roomObject =
            room.roomCollection.AddRoom(CVariant::Long(1), CVariant::String(room.roomKey));
        // Sets the tab text so that ExpectConsistent's comparison of text with room name holds.
        view->Tabs()->SetTabText(view->State().LastTab(), name);
        return room;
    }
    // Includes tabs 0 and 1, whose texts are "Rooms " and "Server".
    std::vector<std::string> TabTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < view->Tabs()->Count(); ++i)
            texts.push_back(view->Tabs()->TabText(i));
        return texts;
    }
    void ExpectConsistent() {
        // The tab count must be one more than the last index, and each room slot from 2 up must
        // have its tabIndex equal to its slot, its tab text equal to its name, and a shown history
        // only when it is the current tab.
        ASSERT_EQ(view->Tabs()->Count(), view->State().LastTab() + 1);
        for (int i = 2; i <= view->State().LastTab(); ++i) {
            ASSERT_TRUE(view->State().RoomAt(i)) << i;
            EXPECT_EQ(view->State().RoomAt(i)->tabIndex, i);
            EXPECT_EQ(view->Tabs()->TabText(i), view->State().RoomAt(i)->roomName);
            const bool shown = i == view->State().CurrentTab();
            EXPECT_EQ(view->State().RoomAt(i)->history->isVisibleTo(view.get()), shown) << i;
        }
        // Slots past the last tab up to kRoomSlots must be empty, so a removal has to clear the
        // freed slot.
        for (int i = view->State().LastTab() + 1; i < CGabbexView::kRoomSlots; ++i)
            EXPECT_FALSE(view->State().RoomAt(i)) << i;
        EXPECT_EQ(view->Tabs()->CurrentIndex(), view->State().CurrentTab());
    }
};

// selected and removed are tab indexes; tabsAfter lists every tab text, including the room list
// and server tabs.
struct RemoveRow {
    const char* name;
    int rooms;
    int selected;
    int removed;
    int expectedTab;
    std::vector<std::string> tabsAfter;
};

void PrintTo(const RemoveRow& row, std::ostream* os) {
    *os << row.name;
}

class RoomTabRemoval : public RoomTabsTest, public ::testing::WithParamInterface<RemoveRow> {};

TEST_P(RoomTabRemoval, ClosesTheGapAndSelects) {
    const RemoveRow& row = GetParam();
    const char* names[] = {"#a", "#b", "#c"};
    // Rooms land on tabs 2, 3 and 4 in name order.
    for (int i = 0; i < row.rooms; ++i)
        AddRoom(names[i]);
    view->SelectTab(row.selected);
    roomTabs->RemoveRoomTab(row.removed);
    EXPECT_EQ(view->State().CurrentTab(), row.expectedTab);
    EXPECT_EQ(TabTexts(), row.tabsAfter);
    ExpectConsistent();
}

// Removal selects whatever tab now sits at the removed index, or the one before it when the last
// tab went. For example, removing #a at 2 while #c at 4 is shown selects #b, now at 2, and
// removing the only room falls back to the server tab 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomTabRemoval,
    ::testing::Values(
        RemoveRow{"SelectedMiddleGivesNext", 3, 3, 3, 3, {"Rooms ", "Server", "#a", "#c"}},
        RemoveRow{"LastGivesPrevious", 3, 4, 4, 3, {"Rooms ", "Server", "#a", "#b"}},
        RemoveRow{"OnlyRoomGivesServer", 1, 2, 2, 1, {"Rooms ", "Server"}},
        RemoveRow{"UnselectedBeforeSelected", 3, 4, 2, 2, {"Rooms ", "Server", "#b", "#c"}},
        RemoveRow{"FromRoomListTab", 2, 0, 2, 2, {"Rooms ", "Server", "#b"}}),
    [](const ::testing::TestParamInfo<RemoveRow>& info) { return std::string(info.param.name); });

TEST_F(RoomTabsTest, SelectingATabClearsItsMarkButTheRoomListKeepsItsImage) {
    AddRoom("#a");
    AddRoom("#b");
    // Marks are set on tab 2 and on the room list tab 1 before selecting.
    view->SetTabMark(2, 2);
    view->SetTabMark(1, 1);
    view->SelectTab(2);
    EXPECT_EQ(view->Tabs()->TabImage(2), 0);
    EXPECT_EQ(view->Tabs()->TabImage(1), 1);
    view->SelectTab(1);
    EXPECT_EQ(view->Tabs()->TabImage(1), 0);
    view->SelectTab(0);
    // The room list tab shows image 5 once selected instead of going to 0.
    EXPECT_EQ(view->Tabs()->TabImage(0), 5);
}

TEST_F(RoomTabsTest, OpenRoomsByExactNameAndMembersWithoutCase) {
    CChatRoom& a = AddRoom("#Room");
    CChatRoom& b = AddRoom("#other");
    a.memberList->AddRow("me", 0);
    b.memberList->AddRow("me", 0);
    b.memberList->AddRow("Bob", 0);
    EXPECT_TRUE(roomTabs->IsRoomOpen("#Room"));
    // Room names are matched exactly, so a case difference counts as another room.
    EXPECT_FALSE(roomTabs->IsRoomOpen("#room"));
    EXPECT_TRUE(roomTabs->RoomHasMember(3, "bob"));
    EXPECT_FALSE(roomTabs->RoomHasMember(2, "bob"));
    EXPECT_FALSE(roomTabs->RoomHasMember(1, "bob"));
    // Member names are matched without case, and the search goes in tab order, so "me" in both
    // rooms gives tab 2; no match gives -1.
    EXPECT_EQ(roomTabs->FindRoomWithMember("BOB"), 3);
    EXPECT_EQ(roomTabs->FindRoomWithMember("me"), 2);
    EXPECT_EQ(roomTabs->FindRoomWithMember("carol"), -1);

    roomTabs->EnterRoomByName("#Room", "");
    EXPECT_EQ(messages,
              std::vector<QString>{"Already in the room.  You may not enter a room twice"});
    EXPECT_EQ(view->State().LastTab(), 3);
    // A name differing only in case opens a new tab 4 with key "#room4" and selects it.
    roomTabs->EnterRoomByName("#room", "");
    EXPECT_EQ(view->State().LastTab(), 4);
    EXPECT_EQ(view->State().RoomAt(4)->roomKey, "#room4");
    EXPECT_EQ(view->State().CurrentTab(), 4);
    ExpectConsistent();
}

TEST_F(RoomTabsTest, EnterRoomDialogRefusesNamesAndOffersTheExampleAgain) {
    std::vector<QString> shownNames;
    const std::vector<const char*> typed{"MyRoom", "#a b", "#ok"};
    std::size_t answer = 0;
    // The dialog is answered three times in turn; after each refusal it opens again with the
    // example name "#MyChatRoom" filled in.
    answerDialog = [&](QDialog& dialog) {
        auto& enter = dynamic_cast<CEnterRoomDlg&>(dialog);
        shownNames.push_back(enter.NameEdit()->text());
        enter.NameEdit()->setText(QString::fromUtf8(typed[answer++]));
        enter.PasswordEdit()->setText(QStringLiteral("key"));
        enter.accept();
        // Lets the dialog's own accept stand as its result.
        return CPrompter::kUseDialogResult;
    };
    // "MyRoom" lacks the prefix and "#a b" has a space, so only "#ok" is entered, at tab 2.
    commands.Run(ID_FILE_NEW);
    EXPECT_EQ(shownNames, (std::vector<QString>{"", "#MyChatRoom", "#MyChatRoom"}));
    EXPECT_EQ(messages, (std::vector<QString>{"The room name must begin with \"#\" or \"%#\".",
                                              "The room name must no have spaces."}));
    ASSERT_EQ(view->State().LastTab(), 2);
    EXPECT_EQ(view->State().RoomAt(2)->roomName, "#ok");
    EXPECT_EQ(view->State().RoomAt(2)->roomKey, "#ok2");
    EXPECT_FALSE(view->State().RoomAt(2)->roomObject.IsNull());
    EXPECT_EQ(view->Tabs()->TabText(2), "#ok");

    // Cancel ends the command; an open room is refused after the dialog.
    answerDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // Cancel ends the command without adding a tab.
    commands.Run(ID_FILE_NEW);
    EXPECT_EQ(view->State().LastTab(), 2);
    answerDialog = [](QDialog& dialog) {
        dynamic_cast<CEnterRoomDlg&>(dialog).NameEdit()->setText(QStringLiteral("#ok"));
        dialog.accept();
        return CPrompter::kUseDialogResult;
    };
    // The already-open name passes the dialog and is only refused afterwards with the message.
    commands.Run(ID_FILE_NEW);
    EXPECT_EQ(messages.back(), "Already in the room.  You may not enter a room twice");
    EXPECT_EQ(view->State().LastTab(), 2);
}

TEST_F(RoomTabsTest, KeyDialogFindsItsRoomAgainAfterTabsMovedWhileItWasOpen) {
    AddRoom("#a");
    AddRoom("#b");
    // #keyed is at tab 4, and #d follows it at 5.
    CChatRoom& keyed = AddRoom("#keyed");
    AddRoom("#d");
    const CRoomObject oldObject = keyed.roomObject;
    answerDialog = [&](QDialog& dialog) {
        // Events keep arriving while the dialog is open: a room before it goes away.
        roomTabs->RemoveRoomTab(2);
        dynamic_cast<CPasswordDlg&>(dialog).KeyEdit()->setText(QStringLiteral("sesame"));
        dialog.accept();
        return CPrompter::kUseDialogResult;
    };
    // With a key needed, state 0 asks for the key instead of removing the room, and the flag is
    // cleared afterwards.
    view->State().SetRoomKeyNeeded(true);
    roomTabs->RoomStateChanged(oldObject, 0);
    EXPECT_FALSE(view->State().RoomKeyNeeded());
    ASSERT_EQ(view->State().LastTab(), 4);
    CChatRoom& again = *view->State().RoomAt(3);
    EXPECT_EQ(again.roomName, "#keyed");
    // The room is found again at its new tab and keyed by that index, with a fresh room object.
    EXPECT_EQ(again.roomKey, "#keyed3");
    EXPECT_FALSE(again.roomObject.IsNull());
    EXPECT_FALSE(again.roomObject == oldObject);
    EXPECT_EQ(view->State().CurrentTab(), 4) << "the last tab is selected afterwards";
    ExpectConsistent();
}

TEST_F(RoomTabsTest, KeyDialogCancelRemovesTheTabAndAGoneRoomStopsIt) {
    CChatRoom& keyed = AddRoom("#keyed");
    const CRoomObject object = keyed.roomObject;
    view->State().SetRoomKeyNeeded(true);
    // The first prompt is left to the fixture's default answer, and the room's tab goes, leaving
    // only the server tab.
    roomTabs->RoomStateChanged(object, 0);
    EXPECT_EQ(view->State().LastTab(), 1);

    CChatRoom& other = AddRoom("#other");
    const CRoomObject otherObject = other.roomObject;
    answerDialog = [&](QDialog& dialog) {
        // The handler removes the very room the key is asked for, so accepting must enter nothing
        // and must not touch another slot.
        roomTabs->RemoveRoomTab(2);
        dialog.accept();
        return CPrompter::kUseDialogResult;
    };
    view->State().SetRoomKeyNeeded(true);
    roomTabs->RoomStateChanged(otherObject, 0);
    EXPECT_EQ(view->State().LastTab(), 1);
    ExpectConsistent();
}

TEST_F(RoomTabsTest, StateZeroWithoutKeyRemovesAndUnknownRoomsAreIgnored) {
    AddRoom("#a");
    CChatRoom& b = AddRoom("#b");
    // A null object matches no room, so nothing is removed.
    roomTabs->RoomStateChanged(CRoomObject(), 0);
    EXPECT_EQ(view->State().LastTab(), 3);
    roomTabs->RoomStateChanged(b.roomObject, 0);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Rooms ", "Server", "#a"}));
}

TEST_F(RoomTabsTest, ClearSaveAndScrollLockFollowTheSelectedTab) {
    AddRoom("#a");
    view->SelectTab(0);
    // On the room list tab none of these commands is enabled.
    for (int id : {ID_ROOM_CLEAR, ID_FILE_SAVE, ID_SCROLL_LOCK})
        EXPECT_FALSE(commands.Query(id).enabled) << id;
    view->SelectTab(1);
    // The server tab allows clearing but not scroll lock.
    EXPECT_TRUE(commands.Query(ID_ROOM_CLEAR).enabled);
    EXPECT_FALSE(commands.Query(ID_SCROLL_LOCK).enabled);
    view->SelectTab(2);
    CChatRoom& room = *view->State().RoomAt(2);
    room.history->AppendStyled(0, "hello\n");
    commands.Run(ID_SCROLL_LOCK);
    EXPECT_TRUE(room.history->ScrollLock());
    // Scroll lock shows as checked once the room's history holds it.
    EXPECT_EQ(commands.Query(ID_SCROLL_LOCK).checked, true);
    commands.Run(ID_ROOM_CLEAR);
    EXPECT_TRUE(room.history->toPlainText().isEmpty());
}

TEST_F(RoomTabsTest, ColourOperationsReachEveryRoomButTheServerPane) {
    CChatRoom& a = AddRoom("#a");
    CChatRoom& b = AddRoom("#b");
    // Kept to prove that the room-wide colour calls leave the server pane alone.
    const QColor serverBefore = view->ServerPane()->palette().color(QPalette::Base);
    roomTabs->SetHistoryBackground(MakeColorRef(1, 2, 3));
    roomTabs->SetMemberListBackground(MakeColorRef(4, 5, 6));
    roomTabs->SetMemberListTextColor(MakeColorRef(7, 8, 9));
    for (CChatRoom* room : {&a, &b}) {
        EXPECT_EQ(room->memberList->palette().color(QPalette::Base), QColor(4, 5, 6));
        EXPECT_EQ(room->memberList->palette().color(QPalette::Text), QColor(7, 8, 9));
    }
    EXPECT_EQ(view->ServerPane()->palette().color(QPalette::Base), serverBefore);
}

} // namespace
