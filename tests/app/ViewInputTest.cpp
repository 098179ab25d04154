/*
 * Drives the view's input box, room history and member list with synthetic keys and mouse clicks,
 * using the view, frame and command table that ViewFixture provides. The parameterised suite
 * installs a counting handler for each send command in SetUp. Each row presses one Enter variant
 * after typing, then checks that exactly one command ran and that the text stayed. The remaining
 * tests check that the undo keys leave the text alone, that the input has a length cap, and which
 * context menu a right click on each pane opens.
 */
#include "ViewFixture.h"

#include "chat/MemberListCtrl.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>
#include <map>

namespace {

// One row of the Enter table: the key, the modifiers held with it, and the command id that must
// run exactly once.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
};

// gtest uses this to print a failing parameter, so a failure shows the row's name instead of the
// struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// A keypad Enter arrives with KeypadModifier set, so the Ctrl row for it has to carry both flags
// in its modifier set.
const KeyCase kKeys[] = {
    {"EnterSends", Qt::Key_Return, Qt::NoModifier, ID_SEND},
    {"KeypadEnterSends", Qt::Key_Enter, Qt::KeypadModifier, ID_SEND},
    {"AltEnterWhispers", Qt::Key_Return, Qt::AltModifier, ID_WHISPER},
    {"CtrlEnterActs", Qt::Key_Return, Qt::ControlModifier, ID_ACTION},
    {"CtrlKeypadEnterActs", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, ID_ACTION},
};

class InputKeys : public ViewFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    // The base SetUp runs first so the view and the command table exist before the handlers are
    // installed; each lambda captures its own id.
    void SetUp() override {
        ViewFixture::SetUp();
        for (int id : {ID_SEND, ID_WHISPER, ID_ACTION})
            Commands().SetHandler(id, [this, id] { ++runs[id]; });
    }
    // Maps a command id to the number of times its handler ran; ids that never ran have no entry,
    // so comparing the whole map also proves that no other command fired.
    std::map<int, int> runs;
};

} // namespace

TEST_P(InputKeys, EnterKeysBecomeCommandsNeverText) {
    const KeyCase& c = GetParam();
    QTest::keyClicks(view->Input(), "hello");
    QTest::keyClick(view->Input(), c.key, c.modifiers);
    // For the AltEnterWhispers row this must be exactly {ID_WHISPER: 1}, with no entry for ID_SEND
    // or ID_ACTION.
    EXPECT_EQ(runs, (std::map<int, int>{{c.command, 1}}));
    // The Enter key neither adds a line break nor clears what was typed.
    EXPECT_EQ(view->Input()->toPlainText(), "hello");
}

// The name generator turns each row's name into the test name, for example InputKeys/EnterSends.
INSTANTIATE_TEST_SUITE_P(, InputKeys, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

using InputBox = ViewFixture;

TEST_F(InputBox, UndoKeysDoNothing) {
    QTest::keyClicks(view->Input(), "abc");
    QTest::keyClick(view->Input(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(view->Input(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(view->Input()->toPlainText(), "abc");
}

// 480 characters are typed but only 475 are kept; the last five keystrokes are dropped.
TEST_F(InputBox, HoldsAtMost475Characters) {
    QTest::keyClicks(view->Input(), QString(480, QLatin1Char('x')));
    EXPECT_EQ(view->Input()->toPlainText().size(), 475);
}

using ContextMenus = ViewFixture;

// The frame is shown so that popups can become visible. Each row presses at (5,5) in a viewport
// and waits for that pane's menu. The menu is closed before the release so the next row starts
// with no popup open.
TEST_F(ContextMenus, RightClicksOpenTheMenuOfThePane) {
    frame->show();
    CChatRoom* room = AddRoom();
    room->history->AppendStyled(0, "some text\n");
    const struct {
        QWidget* target;
        int position;
    } rows[] = {
        {room->history->viewport(), POPUP_ROOMHISTORY},
        {view->Input()->viewport(), POPUP_INPUT},
    };
    for (const auto& row : rows) {
        QTest::mousePress(row.target, Qt::RightButton, {}, QPoint(5, 5));
        QMenu* menu = view->ContextMenu(row.position);
        // Streaming the position makes a failure name the row's popup id.
        EXPECT_TRUE(testsupport::WaitFor([&] { return menu->isVisible(); })) << row.position;
        menu->close();
        QTest::mouseRelease(row.target, Qt::RightButton, {}, QPoint(5, 5));
    }
    // The server pane is hidden on the default tab 0, so tab 1 is selected before it is clicked.
    view->SelectTab(1);
    QTest::mousePress(view->ServerPane()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QMenu* history = view->ContextMenu(POPUP_HISTORY);
    EXPECT_TRUE(testsupport::WaitFor([&] { return history->isVisible(); }));
    history->close();
}

TEST_F(ContextMenus, RoomHistoryMenuLetsCopyButNotPaste) {
    frame->show();
    CChatRoom* room = AddRoom();
    room->history->setFocus();
    QApplication::setActiveWindow(frame.get());
    view->ShowContextMenu(POPUP_ROOMHISTORY, QPoint(100, 100));
    QMenu* menu = view->ContextMenu(POPUP_ROOMHISTORY);
    ASSERT_TRUE(testsupport::WaitFor([&] { return menu->isVisible(); }));
    EXPECT_FALSE(Commands().Action(ID_EDIT_PASTE)->isEnabled());
    EXPECT_FALSE(Commands().Action(ID_EDIT_CUT)->isEnabled());
    // The focus widget is compared instead of expecting true, so the check still holds when the
    // platform does not hand focus to the history.
    EXPECT_EQ(Commands().Action(ID_EDIT_COPY)->isEnabled(),
              QApplication::focusWidget() == room->history);
    menu->close();
}

// The view is laid out at 650x300 so the member list has its column. No members are added, so the
// press at (50,100) falls on no row; processEvents lets the press be handled before the check.
TEST_F(ContextMenus, MemberListWithoutSelectionOpensNoMenu) {
    frame->show();
    CChatRoom* room = AddRoom();
    view->resize(650, 300);
    view->Layout();
    QTest::mousePress(room->memberList->viewport(), Qt::RightButton, {}, QPoint(50, 100));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->ContextMenu(POPUP_PARTLIST)->isVisible());
}
