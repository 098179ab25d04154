// Reconnection through the whole client (view, chat parts, control engine) against a real ngircd
// that the test stops and starts again: the rooms come back on their tabs, a keyed room with its
// key, and Log out stops a reconnection that waits.
#include "QuickControl.h"
#include "support/IrcServers.h"
#include "support/RawIrcClient.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "app/RoomsTab.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/LogonDlg.h"
#include "chat/MemberListCtrl.h"
#include "chat/PasswordDlg.h"
#include "chat/Reconnector.h"
#include "chat/RoomTabs.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using testsupport::WaitFor;

// A room that the server keeps across its restarts, with a key.
const QString kLockedRoom = QStringLiteral("[Channel]\n\tName = #locked\n\tModes = +k sesame\n");

// The server config includes a keyed room the server keeps across restarts. The reconnector's
// delay function is replaced to record each attempt number and return waitMs.
class ReconnectOnServer : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    testsupport::NgircdServer server;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<QString> messages;
    std::vector<int> attempts; // the attempt numbers the waits were asked for
    int keyDialogs = 0;
    // The delay in ms returned for every attempt; a test may raise it before stopping the server.
    int waitMs = 100;

    void SetUp() override {
        server.setExtraConfig(kLockedRoom);
        PARLEVOX_START_IRC_SERVER(server);
        ASSERT_TRUE(NoHelpAtStart());
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, QuickControl);
        view->Prompter().SetScript([this](CPrompt& prompt) { return Answer(prompt); });
        view->SetTranslation([](std::int32_t, const std::string& text) { return text; });
        // The hook runs before the first logon, so the delay function is in place before any drop
        // and sees every attempt.
        view->SetBeforeFirstLogIn([this](CChatParts& parts) {
            parts.Reconnector().SetDelayFunction([this](int attempt) {
                attempts.push_back(attempt);
                return waitMs;
            });
        });
        ASSERT_TRUE(view->Create());
        view->resize(640, 400);
        ASSERT_TRUE(
            WaitFor([&] { return State().IsConnection(ConnectionState::LoggedOn); }, 20000));
    }

    int Answer(CPrompt& prompt) {
        if (prompt.kind != CPrompt::Kind::Dialog) {
            messages.push_back(prompt.text);
            return int(IDOK);
        }
        // The logon goes straight to the server's port, so a stopped server drops alice's
        // connection.
        if (auto* logon = dynamic_cast<CLogonDlg*>(prompt.dialog)) {
            logon->ServerBox()->setEditText(server.host());
            logon->PortEdit()->setText(QString::number(server.port()));
            logon->NicknameEdit()->setText(QStringLiteral("alice"));
            logon->UserNameEdit()->setText(QStringLiteral("alice"));
            logon->ListRoomsBox()->setChecked(false);
            logon->accept();
            return CPrompter::kUseDialogResult;
        }
        // A password dialog appears only when the key is asked for; it is counted and rejected, so
        // a zero count means no room needed one.
        if (dynamic_cast<CPasswordDlg*>(prompt.dialog))
            ++keyDialogs;
        return int(QDialog::Rejected);
    }

    CViewState& State() const { return view->State(); }
    CChatRoom* Room(const std::string& name) const {
        for (CChatRoom* room : State().Rooms()) {
            if (room->roomName == name)
                return room;
        }
        return nullptr;
    }
    // True only once the nick is listed and the member listing is finished.
    bool Inside(const std::string& name, const std::string& nick) const {
        const CChatRoom* room = Room(name);
        return room && !room->memberListing && room->memberList->FindRow(nick) >= 0;
    }
    void EnterBothRooms() {
        CRoomTabs& tabs = view->Chat().RoomTabs();
        tabs.EnterRoomByName("#open", "");
        // The key matches the one in the room's server config.
        tabs.EnterRoomByName("#locked", "sesame");
        ASSERT_TRUE(
            WaitFor([&] { return Inside("#open", "alice") && Inside("#locked", "alice"); }, 15000));
    }
};

TEST_F(ReconnectOnServer, RoomsComeBackOnTheirTabsWithKeysAndANicknameAlternative) {
    EnterBothRooms();
    CChatRoom* open = Room("#open");
    // Values other than the defaults, so the check after reconnection shows the record was kept,
    // not rebuilt.
    open->inputLanguage = 3;
    open->readLanguage = 2;
    view->SelectTab(2);
    const QString openBefore = open->history->toPlainText();

    // Long enough for bob to take the nickname on the restarted server first.
    waitMs = 3000;
    // With waitMs at 3000, the pending text below reads "3 s".
    server.stop();
    ASSERT_TRUE(WaitFor([&] { return State().ReconnectPending(); }, 10000));
    EXPECT_EQ(State().ReconnectText(), "Reconnecting in 3 s\u2026");
    EXPECT_TRUE(commands.Query(ID_LOGOUT).enabled) << "Log out stops the wait";
    EXPECT_TRUE(view->ServerPane()->toPlainText().contains(QStringLiteral("Reconnecting in 3 s")));
    EXPECT_EQ(Room("#open"), open) << "the tab and its record stay";
    // The tab stays, but its list is emptied until the room is re-entered.
    EXPECT_EQ(open->memberList->RowCount(), 0) << "who is inside is unknown until re-entered";

    ASSERT_TRUE(server.restart()) << server.logText().toStdString();
    testsupport::RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.port())) << bob.errorString().toStdString();
    // bob takes "alice" during the wait, so the client's reconnection falls back to "alice_".
    bob.registerAs("alice");
    ASSERT_FALSE(bob.waitForCommand("001").isEmpty());

    ASSERT_TRUE(
        WaitFor([&] { return Inside("#open", "alice_") && Inside("#locked", "alice_"); }, 20000))
        << view->ServerPane()->toPlainText().toStdString();
    // Only attempt 0 was asked for: the first try after the restart succeeded.
    EXPECT_EQ(attempts, std::vector<int>{0});
    EXPECT_FALSE(State().ReconnectPending());
    EXPECT_EQ(keyDialogs, 0) << "the keyed room was entered with its key";
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(view->Tabs()->TabText(2), "#open");
    EXPECT_EQ(view->Tabs()->TabText(3), "#locked");
    EXPECT_EQ(State().CurrentTab(), 2);
    EXPECT_EQ(Room("#open"), open);
    // The pane kept its old text and only had lines added after it.
    EXPECT_TRUE(open->history->toPlainText().startsWith(openBefore));
    EXPECT_EQ(open->inputLanguage, 3);
    EXPECT_EQ(open->readLanguage, 2);
}

TEST_F(ReconnectOnServer, WaitsGrowWhileTheServerIsAwayAndLogOutStopsThem) {
    EnterBothRooms();
    server.stop();
    // Every refused attempt waits again, for the next attempt number.
    ASSERT_TRUE(WaitFor([&] { return attempts.size() >= 3; }, 10000));
    // With waitMs at 100, the attempts run back to back and are numbered 0, 1, 2 in order.
    for (std::size_t i = 0; i < attempts.size(); ++i)
        EXPECT_EQ(attempts[i], int(i));
    // Polled at a random point in the cycle, the state may be any of these three.
    EXPECT_TRUE(State().IsConnection(ConnectionState::Disconnected) || State().ReconnectPending() ||
                State().IsConnection(ConnectionState::Connecting));
    EXPECT_TRUE(messages.empty()) << "a drop is no message box";

    // Log out must meet a reconnection that is still waiting, not one already in progress.
    ASSERT_TRUE(WaitFor([&] { return State().ReconnectPending(); }, 5000));
    commands.Run(ID_LOGOUT);
    EXPECT_FALSE(State().ReconnectPending());
    // The kept room tabs close, leaving only tabs up to index 1.
    EXPECT_EQ(State().LastTab(), 1) << "the kept rooms close with Log out";
    const std::size_t made = attempts.size();
    ASSERT_TRUE(server.restart());
    // A predicate that is never true just runs the event loop for 600 ms, well past waitMs, so any
    // reconnection still scheduled would have fired.
    WaitFor([] { return false; }, 600);
    EXPECT_EQ(attempts.size(), made);
    EXPECT_TRUE(State().IsConnection(ConnectionState::Disconnected));
}

} // namespace
