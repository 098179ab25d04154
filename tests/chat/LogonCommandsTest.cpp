/*
 * Drives the logon controller of a real view, through direct calls and the command table. It
 * covers how server texts are grouped under headers in the server pane, connection error messages
 * and the padded status texts, and what happens on reaching LoggedOn. It also runs the exit
 * command, then a full log-on to a scripted local line server followed by a cancel. The fixture
 * swaps the process-exit hook for a recorder, so the exit command only records its code, and it
 * reads the server pane as plain text.
 */
#include "RoomsChatFixture.h"
#include "support/ScriptedLineServer.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "chat/Logon.h"
#include "chat/LogonDlg.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include <functional>
#include <gtest/gtest.h>

namespace {

class LogonCommandsTest : public RoomsChatFixture {
protected:
    CRegistryStore store;
    CLogon* logon = nullptr;
    std::vector<int> exits;

    // Stops after a fatal failure in the base SetUp, since view is not usable then; the exit hook
    // pushes codes into exits instead of ending the test process.
    void SetUp() override {
        RoomsChatFixture::SetUp();
        if (HasFatalFailure())
            return;
        logon = &view->Chat().Logon();
        ASSERT_NE(logon, nullptr);
        logon->SetExitProcess([this](int code) { exits.push_back(code); });
    }
    QString ServerPane() const { return view->ServerPane()->toPlainText(); }
};

// A header is written only when a text's kind brings a different header from the text before it:
// the second 0 adds none, 1 then 0 switch back and forth, and 9 after 4 falls under the same ERROR
// header, so x and y follow e directly. Every text is indented by a tab.
TEST_F(LogonCommandsTest, ServerTextHeadersShowOncePerChangeOfKind) {
    const std::vector<std::pair<int, std::string>> texts{{0, "a"}, {0, "b"}, {1, "c"}, {0, "d"},
                                                         {2, "m"}, {4, "e"}, {9, "x"}, {9, "y"}};
    for (const auto& [kind, text] : texts)
        logon->ServerTextReceived(kind, text);
    EXPECT_EQ(ServerPane(), "Server Message:\n\ta\n\tb\nNotice:\n\tc\nServer Message:\n\td\n"
                            "Server message of the day:\n\tm\nERROR:\n\te\n\tx\n\ty\n");
}

// The error code is printed as an unsigned 32-bit number, so -1 shows as 4294967295. The pane
// texts carry trailing spaces, and the comparisons include them exactly.
TEST_F(LogonCommandsTest, ConnectionErrorsAndPaneTexts) {
    logon->ConnectionError(433, "Nickname is already in use");
    logon->ConnectionError(-1, "odd");
    EXPECT_EQ(messages, (std::vector<QString>{"Connection error - 433: Nickname is already in use",
                                              "Connection error - 4294967295: odd"}));
    EXPECT_EQ(CLogon::ConnectionPaneText(4, 1), "IRCX: Logged On            ");
    EXPECT_EQ(CLogon::ConnectionPaneText(0, -1), " Disconnected         ");
    EXPECT_EQ(CLogon::ConnectionPaneText(3, 0), "IRC: Logging On           ");
}

// With list-at-logon off, LoggedOn leaves the room list with one hint column of kHintColumnWidth
// and lists nothing. With it on, LoggedOn runs ID_LIST_ROOMS once, and the later Connected state
// does not run it again.
TEST_F(LogonCommandsTest, LoggedOnShowsTheHintColumnOrListsRooms) {
    int listed = 0;
    // The update rule enables ID_LIST_ROOMS and the handler counts its runs in place of a real
    // room listing.
    commands.SetUpdateRule(ID_LIST_ROOMS, [](CCmdUI& ui) { ui.Enable(true); });
    commands.SetHandler(ID_LIST_ROOMS, [&] { ++listed; });
    view->State().SetListRoomsAtLogon(false);
    logon->ConnectionStateChanged(ConnectionState::LoggedOn);
    EXPECT_EQ(view->RoomList()->ColumnCount(), 1);
    EXPECT_EQ(view->RoomList()->HeaderText(0), "Right click on this window for the room list");
    EXPECT_EQ(view->RoomList()->ColumnWidth(0), CLogon::kHintColumnWidth);
    EXPECT_EQ(listed, 0);
    view->State().SetListRoomsAtLogon(true);
    logon->ConnectionStateChanged(ConnectionState::LoggedOn);
    logon->ConnectionStateChanged(ConnectionState::Connected);
    EXPECT_EQ(listed, 1);
}

// In this fixture ID_LOGIN ends in the exit hook with code 0. Afterwards the settings' stored form
// is found as AppSettings in the store.
TEST_F(LogonCommandsTest, ExitStoresTheSettingsAndEndsWithCodeZero) {
    commands.Run(ID_LOGIN);
    EXPECT_EQ(exits, std::vector<int>{0});
    CRegistryValue stored;
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, ApplicationKey(), "AppSettings", stored),
              RegistrySuccess);
    EXPECT_EQ(stored.data, settings.StoredForm());
}

TEST_F(LogonCommandsTest, OkConnectsWithTheDialogValuesAndLogOutCancels) {
    testsupport::ScriptedLineServer peer;
    ASSERT_TRUE(peer.listen());
    // The dialog is filled with the loopback address and the peer's port, then accepted;
    // kUseDialogResult makes the prompter take the dialog's own Accepted result.
    answerDialog = [&](QDialog& dialog) {
        auto& logonDlg = dynamic_cast<CLogonDlg&>(dialog);
        logonDlg.ServerBox()->setEditText(QStringLiteral("127.0.0.1"));
        logonDlg.PortEdit()->setText(QString::number(peer.port()));
        logonDlg.NicknameEdit()->setText(QStringLiteral("alice"));
        logonDlg.PasswordEdit()->setText(QStringLiteral("pw"));
        logonDlg.ListRoomsBox()->setChecked(false);
        logonDlg.accept();
        return CPrompter::kUseDialogResult;
    };
    commands.Run(ID_LOGIN);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(view->State().OwnNickname(), "alice");
    EXPECT_FALSE(view->State().ListRoomsAtLogon());
    // The peer must see PASS, NICK and a USER line built from the default user and real names;
    // only the two ends of the USER line are checked.
    ASSERT_TRUE(peer.waitForLine("PASS pw"));
    ASSERT_TRUE(peer.waitForLine("NICK alice"));
    ASSERT_TRUE(peer.waitForLineMatching([](const QByteArray& line) {
        return line.startsWith("USER User ") && line.endsWith(":Real Name");
    }));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return view->State().IsConnection(ConnectionState::LoggingOn); }));
    // While the state is LoggingOn, the logout item reads as a cancel of the log-in.
    EXPECT_EQ(commands.Query(ID_LOGOUT).text, "Cancel L&og in");

    // Two columns are added so that ID_LOGOUT can be seen to clear the room list. The logout also
    // ends the server pane with a newline, brings the state to Disconnected and enables ID_LOGIN
    // again.
    view->RoomList()->AddColumn("A", 10);
    view->RoomList()->AddColumn("B", 10);
    commands.Run(ID_LOGOUT);
    EXPECT_TRUE(ServerPane().endsWith("\n"));
    EXPECT_EQ(view->RoomList()->ColumnCount(), 0);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return view->State().IsConnection(ConnectionState::Disconnected); }));
    EXPECT_TRUE(commands.Query(ID_LOGIN).enabled);
}

} // namespace
