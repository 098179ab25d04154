/*
 * Tests the view's tab bookkeeping. State tracks the last and the current tab index, Tabs holds
 * the labels and images, and each room tab gets a CChatRoom record. Tabs 0 and 1 exist from
 * creation, and rooms take indices 2 and up, to at most 48 rooms and 50 tabs. Switching through
 * the tab bar leaves only the chosen pane shown and clears the unseen flag and that tab's mark.
 */
#include "ViewFixture.h"

#include "app/RoomsTab.h"
#include "chat/MemberListCtrl.h"
#include "display/History.h"
#include "resources/StringTable.h"

#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using ViewTabs = ViewFixture;

// Right after creation the last index is 1 and tab 0 is current. Both labels are string-table
// entries padded with one space on each side.
TEST_F(ViewTabs, CreationMakesTheTwoFixedTabs) {
    EXPECT_EQ(view->State().LastTab(), 1);
    EXPECT_EQ(view->State().CurrentTab(), 0);
    ASSERT_EQ(view->Tabs()->Count(), 2);
    EXPECT_EQ(view->Tabs()->TabBar()->tabText(0), " " + LoadQString(32777) + " ");
    EXPECT_EQ(view->Tabs()->TabBar()->tabText(1), " " + LoadQString(32778) + " ");
    EXPECT_EQ(view->Tabs()->TabImage(0), 5);
    EXPECT_EQ(view->Tabs()->TabImage(1), 0);
    EXPECT_FALSE(view->RoomList()->isHidden());
    EXPECT_TRUE(view->ServerPane()->isHidden());
    EXPECT_NE(view->Control(), nullptr);
}

// A new room becomes tab 2 and the current tab. Its record has a room collection but no room
// object until one is assigned, and its member list is 100 wide.
TEST_F(ViewTabs, NewRoomTabAddsAnEmptyRecordAndSelectsIt) {
    CChatRoom* room = AddRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(view->State().LastTab(), 2);
    EXPECT_EQ(view->State().CurrentTab(), 2);
    EXPECT_EQ(view->Tabs()->TabBar()->tabText(2), " Chat Room ");
    EXPECT_FALSE(room->roomCollection.IsNull());
    EXPECT_TRUE(room->roomObject.IsNull());
    EXPECT_EQ(room->history->PopupIndex(), CHistory::kPopupRoomHistory);
    EXPECT_EQ(room->memberList->width(), 100);
    EXPECT_TRUE(view->RoomList()->isHidden());
}

// Marks are set on tabs 2 and 1 and the unseen flag is raised. Each row selects a tab through the
// tab bar and checks which panes are visible.
TEST_F(ViewTabs, SwitchingShowsOnlyTheSelectedPaneAndResetsItsMark) {
    CChatRoom* first = AddRoom();
    CChatRoom* second = AddRoom();
    view->SetTabMark(2, 3);
    view->SetTabMark(1, 1);
    view->State().SetUnseenMessages(true);

    struct Row {
        int tab;
        bool roomList, server, firstRoom, secondRoom;
    };
    const Row rows[] = {{2, false, false, true, false},
                        {1, false, true, false, false},
                        {0, true, false, false, false},
                        {3, false, false, false, true}};
    for (const Row& row : rows) {
        // Setting the tab bar's index takes the same path a click does, instead of calling the
        // view's SelectTab.
        view->Tabs()->TabBar()->setCurrentIndex(row.tab); // as a click does
        EXPECT_EQ(view->State().CurrentTab(), row.tab);
        EXPECT_FALSE(view->State().UnseenMessages());
        EXPECT_EQ(!view->RoomList()->isHidden(), row.roomList) << row.tab;
        EXPECT_EQ(!view->ServerPane()->isHidden(), row.server) << row.tab;
        EXPECT_EQ(!first->history->isHidden(), row.firstRoom) << row.tab;
        EXPECT_EQ(!first->memberList->isHidden(), row.firstRoom) << row.tab;
        EXPECT_EQ(!second->history->isHidden(), row.secondRoom) << row.tab;
        // Tab 0 is skipped because its image stays 5 throughout, which the check after the loop
        // confirms.
        if (row.tab > 0) {
            EXPECT_EQ(view->Tabs()->TabImage(row.tab), 0);
        }
        // The flag is raised again so the next switch must clear it on its own.
        view->State().SetUnseenMessages(true);
    }
    EXPECT_EQ(view->Tabs()->TabImage(0), 5);
}

// Forty-eight rooms fill tabs 2 to 49, so the last index is 49 and there are 50 tabs. ClearShown
// drops earlier prompts so that only the refusal is counted. The 49th call returns false, changes
// no count and shows one message naming the limit.
TEST_F(ViewTabs, A49thRoomIsRefusedWithAMessage) {
    for (int i = 0; i < 48; ++i)
        ASSERT_TRUE(view->NewRoomTab());
    EXPECT_EQ(view->State().LastTab(), 49);
    view->Prompter().ClearShown();
    EXPECT_FALSE(view->NewRoomTab());
    EXPECT_EQ(view->State().LastTab(), 49);
    EXPECT_EQ(view->Tabs()->Count(), 50);
    ASSERT_EQ(view->Prompter().Shown().size(), 1u);
    EXPECT_TRUE(view->Prompter().Shown()[0].text.contains("48 rooms"));
}

// LookupRoom gives the tab index whose record holds the object: 3 for the second room. An object
// added to the same collection but assigned to no record gives -1.
TEST_F(ViewTabs, RoomLookupFindsTheRecordOfARoomObject) {
    AddRoom();
    CChatRoom* second = AddRoom();
    second->roomObject = second->roomCollection.AddRoom(CVariant::Long(1), CVariant::String("#b3"));
    EXPECT_EQ(view->State().LookupRoom(second->roomObject), 3);
    const CRoomObject stray =
        second->roomCollection.AddRoom(CVariant::Long(1), CVariant::String("#x9"));
    EXPECT_EQ(view->State().LookupRoom(stray), -1);
}

// A right press on the tab bar opens none of the popups 0 through 6 and leaves tab 0 current.
TEST_F(ViewTabs, RightClickOnTheTabsOpensNoMenu) {
    frame->show();
    QTest::mousePress(view->Tabs()->TabBar(), Qt::RightButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(view->ContextMenu(i)->isVisible());
    EXPECT_EQ(view->State().CurrentTab(), 0);
}
