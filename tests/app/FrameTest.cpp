/*
 * Checks the main window that ViewFixture builds, through its frame, view and command table. The
 * tests cover the starting geometry, the toolbar against its resource, the View menu toggles,
 * status pane texts and widths, the prompt of a highlighted command, and whether closing logs off.
 * Commands are run with Commands().Run, and frame->UpdateCommandUI is called after each change
 * before checked states or pane texts are read, since those are refreshed only then.
 */
#include "ViewFixture.h"

#include "app/CurrentView.h"
#include "app/FlatToolbar.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <ostream>

using MainFrame = ViewFixture;

TEST_F(MainFrame, StartsAt40By40With650By400) {
    EXPECT_EQ(frame->geometry(), QRect(40, 40, 650, 400));
}

TEST_F(MainFrame, ToolbarHoldsItsButtonsInOrderAndDocksEverywhere) {
    std::vector<int> ids;
    // Separators are recorded as 0, so the comparison with the resource holds only if the resource
    // marks its separators with 0 too.
    for (QAction* action : frame->ToolBar()->actions())
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    const std::span<const int> expected = ToolbarResource(IDR_MAINFRAME);
    EXPECT_EQ(ids, std::vector<int>(expected.begin(), expected.end()));
    EXPECT_EQ(frame->ToolBar()->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(frame->ToolBar()->isMovable());

    auto* login =
        qobject_cast<QToolButton*>(frame->ToolBar()->widgetForAction(Commands().Action(ID_LOGIN)));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->toolTip(), "Connect & Log In");
}

TEST_F(MainFrame, ViewMenuHidesAndShowsTheBars) {
    frame->show();
    // The same round is run for both bars: the first Run hides the bar and the refresh unchecks
    // its action, and the second Run brings both back.
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        QWidget* bar = id == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(frame->ToolBar())
                                             : static_cast<QWidget*>(frame->statusBar());
        ASSERT_TRUE(Commands().Run(id));
        EXPECT_TRUE(bar->isHidden()) << id;
        frame->UpdateCommandUI();
        EXPECT_FALSE(Commands().Action(id)->isChecked());
        Commands().Run(id);
        EXPECT_FALSE(bar->isHidden()) << id;
        frame->UpdateCommandUI();
        EXPECT_TRUE(Commands().Action(id)->isChecked());
    }
}

TEST_F(MainFrame, StatusPanesBeforeLogonAndOnARoom) {
    // The width is read before any update, so the later checks compare against the width the pane
    // started with.
    const int connectionWidth = frame->StatusPane(3)->width();
    frame->UpdateCommandUI();
    EXPECT_EQ(currentView, view);
    EXPECT_EQ(frame->StatusPane(0)->text(), "Input: None         ");
    EXPECT_EQ(frame->StatusPane(1)->text(), "Read: None          ");
    EXPECT_EQ(frame->StatusPane(2)->text(), "Room: None         ");
    EXPECT_EQ(frame->StatusPane(3)->text(), LoadQString(21009) + "Disconnected         ");

    // Language values 2, 6 and 3 show as French, Spanish and German in the panes checked below.
    CChatRoom* room = AddRoom();
    room->inputLanguage = 2;
    room->readLanguage = 6;
    room->roomLanguage = 3;
    view->State().SetConnection(ConnectionState::LoggedOn, 1);
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->StatusPane(0)->text(), "Input: French       ");
    EXPECT_EQ(frame->StatusPane(1)->text(), "Read: Spanish      ");
    EXPECT_EQ(frame->StatusPane(2)->text(), "Room: German       ");
    EXPECT_EQ(frame->StatusPane(3)->text(), "IRCX: Logged On            ");

    // After tab 1 is selected, the input pane reads None again, so the panes follow the selected
    // tab.
    view->SelectTab(1);
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->StatusPane(0)->text(), "Input: None         ");

    // Longer states are clipped to the pane's own width; a countdown to reconnecting is shown
    // whole, and the pane goes back to its width after.
    QLabel* pane = frame->StatusPane(3);
    EXPECT_EQ(pane->width(), connectionWidth);
    // While a reconnect is pending, the pane shows the whole text and widens to fit it. Clearing
    // the text brings back the logged-on text and the starting width.
    view->State().SetReconnectText("Reconnecting in 120 s\u2026");
    frame->UpdateCommandUI();
    ASSERT_TRUE(view->State().ReconnectPending());
    EXPECT_EQ(pane->text(), QStringLiteral("Reconnecting in 120 s\u2026"));
    EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(pane->text()));
    view->State().SetReconnectText({});
    frame->UpdateCommandUI();
    EXPECT_EQ(pane->text(), "IRCX: Logged On            ");
    EXPECT_EQ(pane->width(), connectionWidth);
}

TEST_F(MainFrame, PanesAreSizedByTheirOwnStrings) {
    // Panes 0 to 2 are measured against strings 20900, 20910 and 20920, and pane 3 against 21000.
    // Each pane must fit its string with at most 12 pixels to spare.
    for (int i = 0; i < 4; ++i) {
        QLabel* pane = frame->StatusPane(i);
        const int textWidth =
            pane->fontMetrics().horizontalAdvance(LoadQString(i == 3 ? 21000 : 20900 + 10 * i));
        EXPECT_GE(pane->width(), textWidth) << i;
        EXPECT_LE(pane->width(), textWidth + 12) << i;
    }
}

TEST_F(MainFrame, HighlightedCommandShowsItsPromptInTheLastPane) {
    // showStatusText sends the action's status tip to the frame, which shows it in the last pane,
    // index 4.
    Commands().Action(ID_LOGIN)->showStatusText(frame.get());
    EXPECT_EQ(frame->StatusPane(4)->text(), "Connect to the server and Log In");
    Commands().Action(ID_LIST_ROOMS)->showStatusText(frame.get());
    EXPECT_EQ(frame->StatusPane(4)->text(), "Refresh the list of rooms");
}

namespace {

// A connection state as an integer, and whether closing the window in that state must send one
// logout.
struct LogoffCase {
    int state;
    bool logsOff;
};

// Gives each case a readable form in gtest's failure messages.
void PrintTo(const LogoffCase& c, std::ostream* os) {
    *os << "state " << c.state << (c.logsOff ? ", logs off" : ", stays");
}

class ClosingTheWindow : public ViewFixture, public ::testing::WithParamInterface<LogoffCase> {};

} // namespace

// Destroying the frame closes the window. The counting handler stands in for ID_LOGOUT, and the
// view must then be cleared from currentView.
TEST_P(ClosingTheWindow, LogsOffInStates2To5) {
    int logouts = 0;
    Commands().SetHandler(ID_LOGOUT, [&] { ++logouts; });
    view->State().SetConnection(ConnectionStateFromInt(GetParam().state), -1);
    frame.reset();
    EXPECT_EQ(logouts, GetParam().logsOff ? 1 : 0);
    EXPECT_EQ(currentView, nullptr);
}

// No prefix is used, and the cases are named State0 to State5.
INSTANTIATE_TEST_SUITE_P(, ClosingTheWindow,
                         ::testing::Values(LogoffCase{0, false}, LogoffCase{1, false},
                                           LogoffCase{2, true}, LogoffCase{3, true},
                                           LogoffCase{4, true}, LogoffCase{5, true}),
                         [](const auto& info) {
                             return "State" + std::to_string(info.param.state);
                         });
