/*
 * Table-driven checks of the view's command update rules. Each EnablingCase names a Situation,
 * which Arrange pushes into the view state and, for the room tab, into a room made by AddRoom. The
 * test then queries the command's CCmdUI for enabled and checked. It also runs the frame's idle
 * update and checks that the shared QAction carries the same enabled state. The CommandRules tests
 * run single commands end to end: the logout text, scroll lock, clear, beeps, and the idle pass
 * that follows a state change without being asked.
 */
#include "ViewFixture.h"

#include "chat/MemberListCtrl.h"
#include "chattypes/ChatModes.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// RoomList selects no tab and leaves the view where the fixture put it, Server selects tab index
// 1, and Room adds a room.
enum class Tab { RoomList, Server, Room };

// The view's situation for one row: connection state, selected tab and the flags that rules read.
struct Situation {
    // Passed through ConnectionStateFromInt; the cases use the integers 0 to 5.
    int state = 0;
    Tab tab = Tab::RoomList;
    // host, memberSelected, moderated, languageFromServer and inputLanguage are written to the
    // added room, so they only take effect with Tab::Room; sysop, owner, away and beeps go to the
    // view state in every case.
    bool host = false;
    bool memberSelected = false;
    bool moderated = false;
    bool sysop = false;
    bool owner = false;
    bool languageFromServer = false;
    bool away = false;
    bool beeps = false;
    int inputLanguage = 0;
};

struct EnablingCase {
    const char* name;
    Situation situation;
    // The command id that is queried; raw numbers appear where the case uses no named constant.
    int id;
    bool enabled;
    int checked = -1; // -1: the rule does not check
};

// Makes gtest print the case name, not a byte dump of the struct, when a row fails.
void PrintTo(const EnablingCase& c, std::ostream* os) {
    *os << c.name;
}

// A room-tab situation at state 4 by default; Room(0) keeps the room tab but with state 0.
Situation Room(int state = 4) {
    return {.state = state, .tab = Tab::Room};
}
// A room tab at state 4 where the user holds the host right, optionally with one member selected
// and the room moderated.
Situation Host(bool selected, bool moderated = false) {
    return {.state = 4,
            .tab = Tab::Room,
            .host = true,
            .memberSelected = selected,
            .moderated = moderated};
}

// Fields left out of a designated initializer keep their defaults, so {} means state 0 on the room
// list tab with every flag off. A row without a checked value tests enabling only, while 0 or 1
// also requires the rule to set a check, which is then compared.
const EnablingCase kCases[] = {
    {"NewAlwaysEvenOffline", {}, ID_FILE_NEW, true},
    {"SaveOffOnRoomList", {}, ID_FILE_SAVE, false},
    {"SaveOnServerTab", {.tab = Tab::Server}, ID_FILE_SAVE, true},
    {"ClearOffOnRoomList", {}, ID_ROOM_CLEAR, false},
    {"ClearOnRoom", Room(0), ID_ROOM_CLEAR, true},
    {"CutNever", Room(), ID_EDIT_CUT, false},
    {"PreferencesAlways", {}, ID_EDIT_PREFERENCES, true},
    {"NicknameNeedsRoom", {.state = 4}, ID_EDIT_NICKNAME, false},
    {"NicknameOnRoom", Room(), ID_EDIT_NICKNAME, true},
    {"ScrollLockOffOnServer", {.tab = Tab::Server}, ID_SCROLL_LOCK, false, 0},
    {"ScrollLockOnRoom", Room(), ID_SCROLL_LOCK, true, 0},
    {"RoomTextCheckedByDefault", Room(), ID_VIEW_ROOM_TEXT, true, 1},
    {"RoomTextOffOnRoomList", {}, ID_VIEW_ROOM_TEXT, false, 0},
    {"LoginOnlyDisconnected", {}, ID_LOGIN, true},
    {"LoginOffWhileConnecting", {.state = 1}, ID_LOGIN, false},
    {"LogoutOffDisconnected", {}, ID_LOGOUT, false},
    {"LogoutWhileConnecting", {.state = 1}, ID_LOGOUT, true},
    {"LogoutLoggedOn", {.state = 4}, ID_LOGOUT, true},
    {"LogoutOffDisconnecting", {.state = 5}, ID_LOGOUT, false},
    {"ListRoomsConnected", {.state = 2}, ID_LIST_ROOMS, true},
    {"ListRoomsOffDisconnecting", {.state = 5}, ID_LIST_ROOMS, false},
    {"BanNeedsRights", {.state = 4}, ID_SERVER_BAN, false},
    {"BanAsSysop", {.state = 4, .sysop = true}, ID_SERVER_BAN, true},
    {"BanAsOwner", {.state = 3, .owner = true}, ID_SERVER_BAN, true},
    {"BanOffWhenDisconnected", {.state = 0, .sysop = true}, ID_SERVER_BAN, false},
    {"EnterNeedsLoggedOn", {.state = 3}, ID_ROOM_ENTER, false},
    {"EnterLoggedOn", {.state = 4}, ID_ROOM_ENTER, true},
    {"ExitNeedsEnteredRoom", Room(), ID_ROOM_EXIT, false},
    {"PropertiesNeedHost", Room(), ID_ROOM_PROPERTIES, false},
    {"PropertiesAsHost", Host(false), ID_ROOM_PROPERTIES, true},
    {"RoomListEnterNeedsClickedRow", {.state = 4}, ID_ROOMLIST_ENTER, false},
    {"InviteOnRoom", Room(), ID_MEMBER_INVITE, true},
    {"InviteOffOnServer", {.state = 4, .tab = Tab::Server}, ID_MEMBER_INVITE, false},
    {"AwayAlwaysUnchecked", {}, ID_MEMBER_AWAY, true, 0},
    {"AwayChecked", {.away = true}, ID_MEMBER_AWAY, true, 1},
    {"KickNeedsSelection", Host(false), ID_MEMBER_KICK, false},
    {"KickNeedsHost",
     {.state = 4, .tab = Tab::Room, .memberSelected = true},
     ID_MEMBER_KICK,
     false},
    {"KickAsHostOverMember", Host(true), ID_MEMBER_KICK, true},
    {"KickBanAsHostOverMember", Host(true), ID_MEMBER_KICKBAN, true},
    {"HostAsHostOverMember", Host(true), ID_MEMBER_HOST, true},
    {"ParticipantAsHostOverMember", Host(true), ID_MEMBER_PARTICIPANT, true},
    {"SpeakerNeedsModeratedRoom", Host(true), ID_MEMBER_SPEAKER, false},
    {"SpeakerInModeratedRoom", Host(true, true), ID_MEMBER_SPEAKER, true},
    {"ObserverInModeratedRoom", Host(true, true), ID_MEMBER_OBSERVER, true},
    {"WhoIsAlways", {}, ID_MEMBER_WHOIS, true},
    {"IgnoreAlways", {}, ID_MEMBER_IGNORE, true},
    {"RecognizeAlways", {}, ID_MEMBER_RECOGNIZE, true},
    {"SendAlways", {}, ID_SEND, true},
    {"WhisperAlways", {}, ID_WHISPER, true},
    {"ActionAlways", {}, ID_ACTION, true},
    {"ThinkAlways", {}, ID_THINK, true},
    {"InputLanguageOffOutsideRooms", {}, 32805, false, 0},
    {"InputLanguageNoneChecked", Room(), 32804, true, 1},
    {"InputGermanChecked", {.state = 4, .tab = Tab::Room, .inputLanguage = 3}, 32808, true, 1},
    {"InputItalianNotChecked", {.state = 4, .tab = Tab::Room, .inputLanguage = 3}, 32807, true, 0},
    {"ReadLanguageOnRoom", Room(), 32870, true, 0},
    {"RoomLanguageOnRoom", Room(), 32812, true, 0},
    {"RoomLanguageOffFromServer",
     {.state = 4, .tab = Tab::Room, .languageFromServer = true},
     32812,
     false,
     0},
    {"WhisperInOnRoom", Room(), 32878, true},
    {"WhisperInOffOnServer", {.tab = Tab::Server}, 32883, false},
    {"BeepsUnchecked", {}, ID_BEEPS, true, 0},
    {"BeepsChecked", {.beeps = true}, ID_BEEPS, true, 1},
    {"HelpAlways", {}, ID_HELP_CONTENTS, true},
    {"WebPageAlways", {}, ID_WEB_FAQ, true},
    {"UndoDoesNothing", Room(), ID_EDIT_UNDO, false},
};

// Pairs the view fixture with a parameter so that each row of kCases runs as its own test.
class CommandEnabling : public ViewFixture, public ::testing::WithParamInterface<EnablingCase> {
protected:
    // View state is set first and the tab second; fields of the room are set only after AddRoom
    // has returned it.
    void Arrange(const Situation& s) {
        view->State().SetConnection(ConnectionStateFromInt(s.state), -1);
        view->State().SetOwnRights({.sysop = s.sysop, .owner = s.owner});
        view->State().SetAwayMode(s.away);
        view->State().SetMessageBeeps(s.beeps);
        // A RoomList situation selects nothing and stays on whatever tab the fixture starts with.
        if (s.tab == Tab::Server)
            view->SelectTab(1);
        if (s.tab != Tab::Room)
            return;
        // The room-only fields below are written to the room this call returns.
        CChatRoom* room = AddRoom();
        room->ownHostRight = s.host;
        // Either only the Moderated bit is set or no mode at all.
        room->roomModes = s.moderated ? RoomMode::Moderated : 0;
        room->languageFromServer = s.languageFromServer;
        room->inputLanguage = s.inputLanguage;
        // One row named Alice is added and selected, so rules that need a selected member see row
        // 0 as selected.
        if (s.memberSelected) {
            room->memberList->AddRow("Alice", 0);
            room->memberList->SelectRow(0);
        }
    }
};

} // namespace

TEST_P(CommandEnabling, RuleGivesTheExpectedState) {
    const EnablingCase& c = GetParam();
    Arrange(c.situation);
    // Runs the rule for the id against the state Arrange set and gives enabled plus an optional
    // checked.
    const CCmdUI state = Commands().Query(c.id);
    EXPECT_EQ(state.enabled, c.enabled);
    // A negative checked skips the check test; otherwise the rule must have filled checked before
    // it can be compared.
    if (c.checked >= 0) {
        ASSERT_TRUE(state.checked.has_value());
        EXPECT_EQ(*state.checked, c.checked == 1);
    }
    // The idle pass puts the same state on the shared action.
    frame->UpdateCommandUI();
    EXPECT_EQ(Commands().Action(c.id)->isEnabled(), c.enabled);
}

// The empty prefix and the name generator name each test after its case.
INSTANTIATE_TEST_SUITE_P(, CommandEnabling, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using CommandRules = ViewFixture;

// The action text is refreshed only by UpdateCommandUI, so each state change is followed by an
// update pass: states 1 and 3 must read IDS_CANCEL_LOGIN, and states 2 and 4 must read IDS_LOGOUT.
TEST_F(CommandRules, LogoutReadsCancelWhileConnectingOrLoggingOn) {
    const struct {
        int state;
        int text;
    } rows[] = {{1, IDS_CANCEL_LOGIN}, {2, IDS_LOGOUT}, {3, IDS_CANCEL_LOGIN}, {4, IDS_LOGOUT}};
    for (const auto& row : rows) {
        view->State().SetConnection(ConnectionStateFromInt(row.state), -1);
        frame->UpdateCommandUI();
        EXPECT_EQ(Commands().Action(ID_LOGOUT)->text(), LoadQString(row.text)) << row.state;
    }
}

// Run and trigger both toggle scroll lock on the room history, and locking also turns AutoVScroll
// off. The check first shows after an update pass; after trigger, the action is already unchecked
// with no update pass in between.
TEST_F(CommandRules, ScrollLockTogglesTheRoomPaneAndShowsTheCheck) {
    CChatRoom* room = AddRoom();
    ASSERT_TRUE(Commands().Run(ID_SCROLL_LOCK));
    EXPECT_TRUE(room->history->ScrollLock());
    EXPECT_FALSE(room->history->AutoVScroll());
    frame->UpdateCommandUI();
    EXPECT_TRUE(Commands().Action(ID_SCROLL_LOCK)->isChecked());
    Commands().Action(ID_SCROLL_LOCK)->trigger();
    EXPECT_FALSE(room->history->ScrollLock());
    EXPECT_FALSE(Commands().Action(ID_SCROLL_LOCK)->isChecked());
}

// With the room just added, Clear empties only the room history, and the server pane keeps its
// line.
TEST_F(CommandRules, ClearEmptiesTheSelectedPaneOnly) {
    CChatRoom* room = AddRoom();
    room->history->AppendStyled(0, "room line\n");
    view->ServerPane()->AppendStyled(0, "server line\n");
    ASSERT_TRUE(Commands().Run(ID_ROOM_CLEAR));
    EXPECT_TRUE(room->history->toPlainText().isEmpty());
    EXPECT_FALSE(view->ServerPane()->toPlainText().isEmpty());
}

// Turning beeps on also clears the unseen-messages flag; a second run turns beeps off again.
TEST_F(CommandRules, BeepsToggleAndClearUnseenMessages) {
    view->State().SetUnseenMessages(true);
    ASSERT_TRUE(Commands().Run(ID_BEEPS));
    EXPECT_TRUE(view->State().MessageBeeps());
    EXPECT_FALSE(view->State().UnseenMessages());
    Commands().Run(ID_BEEPS);
    EXPECT_FALSE(view->State().MessageBeeps());
}

// No explicit update follows the state change; only a posted event reaches the view, and the
// action must turn enabled within 2000 ms of waiting.
TEST_F(CommandRules, IdlePassFollowsStateWithoutBeingAsked) {
    QAction* enter = Commands().Action(ID_ROOM_ENTER);
    frame->UpdateCommandUI();
    ASSERT_FALSE(enter->isEnabled());
    view->State().SetConnection(ConnectionState::LoggedOn, -1);
    // Any event (here a posted one, as a socket notification would be) brings an idle pass.
    QCoreApplication::postEvent(view, new QEvent(QEvent::User));
    EXPECT_TRUE(testsupport::WaitFor([&] { return enter->isEnabled(); }, 2000));
}
