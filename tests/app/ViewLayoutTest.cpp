/*
 * Checks the geometry that the view's Layout gives the input box, the tab control, the visible
 * pane, the member list and the send bar. Each kCases row names a size, a tab and the rectangles
 * expected there. The test selects that tab, adding a room for tab 2, resizes the view, calls
 * Layout and compares every rectangle. A last test checks that resizing the shown frame updates
 * the client size the view stores and picks the tall input.
 */
#include "ViewFixture.h"

#include "app/RoomsTab.h"
#include "app/SendBar.h"
#include "chat/MemberListCtrl.h"
#include "display/History.h"
#include "display/InputREdit.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// One layout row: the view size, which tab is active, and the rectangle expected for each widget.
struct LayoutCase {
    const char* name;
    int width;
    int height;
    int tab; // 0 room list, 1 server pane, 2 a room
    QRect input;
    QRect tabs;
    QRect pane;
    QRect memberList; // empty outside room tabs
    QRect sendBar;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows straddle a height of 195. At 194 the input is 28 tall at y=166 (166+28=194) and the
// tabs keep 166. At 195 the input is 85 tall at y=110 (110+85=195). On a room tab the input and
// pane narrow to 550, and the member list and send bar take the right 100 columns. Elsewhere the
// send bar sits at x=650 with zero width.
const LayoutCase kCases[] = {
    {"RoomListJustBelowBoundary",
     650,
     194,
     0,
     {0, 166, 650, 28},
     {0, 0, 650, 166},
     {0, 24, 650, 141},
     {},
     {650, 165, 0, 29}},
    {"RoomListAtBoundary",
     650,
     195,
     0,
     {0, 110, 650, 85},
     {0, 0, 650, 110},
     {0, 24, 650, 85},
     {},
     {650, 166, 0, 29}},
    {"ServerPaneAtBoundary",
     650,
     195,
     1,
     {0, 110, 650, 85},
     {0, 0, 650, 110},
     {0, 24, 650, 85},
     {},
     {650, 166, 0, 29}},
    {"RoomJustBelowBoundary",
     650,
     194,
     2,
     {0, 166, 550, 28},
     {0, 0, 650, 166},
     {0, 24, 550, 141},
     {550, 27, 100, 141},
     {550, 165, 100, 29}},
    {"RoomAtBoundary",
     650,
     195,
     2,
     {0, 110, 550, 85},
     {0, 0, 650, 110},
     {0, 24, 550, 85},
     {550, 27, 100, 142},
     {550, 166, 100, 29}},
    {"RoomInDefaultClientArea",
     650,
     300,
     2,
     {0, 215, 550, 85},
     {0, 0, 650, 215},
     {0, 24, 550, 190},
     {550, 27, 100, 247},
     {550, 271, 100, 29}},
};

class ViewLayout : public ViewFixture, public ::testing::WithParamInterface<LayoutCase> {};

} // namespace

TEST_P(ViewLayout, PanesTakeTheirPlaces) {
    const LayoutCase& c = GetParam();
    // Tab 0 is the one selected at creation, and AddRoom selects the new room, so only tab 1 needs
    // an explicit switch.
    if (c.tab == 1)
        view->SelectTab(1);
    CChatRoom* room = c.tab == 2 ? AddRoom() : nullptr;
    // The view is never shown here, so Layout is called directly after the resize instead of
    // waiting for a resize event.
    view->resize(c.width, c.height);
    view->Layout();

    EXPECT_EQ(view->Input()->geometry(), c.input);
    EXPECT_EQ(view->Tabs()->geometry(), c.tabs);
    // For tab 2 the room pane is the room's history, and room is non-null because AddRoom ran
    // above.
    QWidget* pane = c.tab == 0   ? static_cast<QWidget*>(view->RoomList())
                    : c.tab == 1 ? static_cast<QWidget*>(view->ServerPane())
                                 : static_cast<QWidget*>(room->history);
    EXPECT_EQ(pane->geometry(), c.pane);
    EXPECT_EQ(view->SendBar()->geometry(), c.sendBar);
    if (room) {
        EXPECT_EQ(room->memberList->geometry(), c.memberList);
    }
}

INSTANTIATE_TEST_SUITE_P(, ViewLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ViewSize = ViewFixture;

// The frame resizes the view to its client area. WaitFor polls until the resize has reached the
// view and the stored ViewWidth and ViewHeight match the widget.
TEST_F(ViewSize, ResizeStoresTheClientSize) {
    frame->show();
    frame->resize(700, 450);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return view->width() > 0 && view->ViewWidth() == view->width() &&
               view->ViewHeight() == view->height();
    }));
    // A height above 195 is the tall-input side of the boundary tested above, so the input must
    // take kInputHeightTall.
    EXPECT_GT(view->ViewHeight(), 195);
    EXPECT_EQ(view->Input()->height(), CGabbexView::kInputHeightTall);
}
