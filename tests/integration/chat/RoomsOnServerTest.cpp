// Logon, rooms, keys and members through the whole client (view, room parts, control engine)
// against real IRC servers started on loopback, with a second user played by a raw client.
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
#include "chat/MemberModes.h"
#include "chat/PasswordDlg.h"
#include "chat/RoomListCtrl.h"
#include "chat/RoomListModel.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/ControlErrors.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using testsupport::WaitFor;

// The two servers every parameterised test runs against; each TEST_P below runs once per value.
enum class ServerKind { Ngircd, Inspircd };

// Googletest calls this to print the parameter in failure messages, so they read "ngircd" or
// "inspircd" instead of raw bytes.
void PrintTo(ServerKind kind, std::ostream* os) {
    *os << (kind == ServerKind::Ngircd ? "ngircd" : "inspircd");
}

// Any kind other than Ngircd gives an InspIRCd server.
std::unique_ptr<testsupport::IrcServer> MakeServer(ServerKind kind) {
    if (kind == ServerKind::Ngircd)
        return std::make_unique<testsupport::NgircdServer>();
    return std::make_unique<testsupport::InspircdServer>();
}

// Each test builds a fresh configuration home, server, settings, command table and view, then
// drives the view while raw clients play the other users.
class RoomsOnServer : public ::testing::TestWithParam<ServerKind> {
protected:
    // Declared first, so it is constructed before the server, settings and view and destroyed
    // after them.
    testsupport::TempConfigHome home;
    // Made in the member initializer from the test parameter, so it exists before SetUp starts it.
    std::unique_ptr<testsupport::IrcServer> server = MakeServer(GetParam());
    CChatSettings settings;
    CCommandTable commands;
    // Created in SetUp only after the server is running, and owned here.
    std::unique_ptr<CGabbexView> view;
    // Points into the view, so it is valid only while the view lives.
    CRoomTabs* roomTabs = nullptr;
    // Texts of every non-dialog prompt, in order. Most tests expect none at the end, while the
    // refused-room test expects the room error here.
    std::vector<QString> messages;
    // Answers for the key dialog in order; an empty optional is Cancel.
    std::deque<std::optional<QString>> keyAnswers;
    // Counts key dialogs shown, cancelled ones included.
    int keyDialogs = 0;
    // Lets LogOn tell whether the view already ran Log in while it was being created.
    int logonDialogs = 0;
    // The state Answer gives the "List rooms" box of the logon dialog; false by default, so the
    // first log on shows the hint row.
    bool listRoomsAtLogon = false;

    // The prompt script is installed before Create, so a dialog raised while the view is created
    // is answered already. The server is started before that, so its host and port are known.
    void SetUp() override {
        PARLEVOX_START_IRC_SERVER(*server);
        ASSERT_TRUE(NoHelpAtStart());
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, QuickControl);
        view->Prompter().SetScript([this](CPrompt& prompt) { return Answer(prompt); });
        // Texts pass untranslated.
        view->SetTranslation([](std::int32_t, const std::string& text) { return text; });
        ASSERT_TRUE(view->Create());
        roomTabs = &view->Chat().RoomTabs();
        view->resize(640, 400);
    }

    // Message prompts are recorded and confirmed with IDOK. The logon dialog is filled in for
    // alice and accepted, a key dialog takes the next queued answer, and any other dialog is
    // rejected.
    int Answer(CPrompt& prompt) {
        if (prompt.kind != CPrompt::Kind::Dialog) {
            messages.push_back(prompt.text);
            return int(IDOK);
        }
        if (auto* logon = dynamic_cast<CLogonDlg*>(prompt.dialog)) {
            ++logonDialogs;
            logon->ServerBox()->setEditText(server->host());
            logon->PortEdit()->setText(QString::number(server->port()));
            logon->NicknameEdit()->setText(QStringLiteral("alice"));
            logon->UserNameEdit()->setText(QStringLiteral("alice"));
            logon->ListRoomsBox()->setChecked(listRoomsAtLogon);
            logon->accept();
            return CPrompter::kUseDialogResult;
        }
        if (auto* key = dynamic_cast<CPasswordDlg*>(prompt.dialog)) {
            ++keyDialogs;
            // An empty queue and an empty optional both cancel; only the optional is consumed. For
            // example, {nullopt} gives Rejected and leaves the queue empty, so a later key dialog
            // also cancels.
            if (keyAnswers.empty() || !keyAnswers.front()) {
                if (!keyAnswers.empty())
                    keyAnswers.pop_front();
                return int(QDialog::Rejected);
            }
            key->KeyEdit()->setText(*keyAnswers.front());
            keyAnswers.pop_front();
            key->accept();
            return CPrompter::kUseDialogResult;
        }
        return int(QDialog::Rejected);
    }

    // Waits up to 20 s for LoggedOn and then checks the nickname the view ended with, which may
    // differ from the one typed. On failure it prints the connection state and the number of
    // messages.
    void LogOn(const std::string& nickname = "alice") {
        // The view runs Log in as it is made; run it here only when it did not.
        if (logonDialogs == 0)
            commands.Run(ID_LOGIN);
        ASSERT_TRUE(
            WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 20000))
            << "state " << ToInt(view->State().Connection()) << " messages " << messages.size();
        EXPECT_EQ(view->State().OwnNickname(), nickname);
    }

    void Peer(testsupport::RawIrcClient& peer, const QByteArray& nick) {
        ASSERT_TRUE(peer.connectTo(server->port())) << peer.errorString().toStdString();
        peer.registerAs(nick);
        ASSERT_FALSE(peer.waitForCommand("001").isEmpty()) << peer.errorString().toStdString();
    }

    int TabOf(const std::string& name) const {
        // Room tabs start at index 2. The search returns the first tab whose room name matches
        // exactly, or -1.
        for (int i = 2; i <= view->State().LastTab(); ++i) {
            if (view->State().RoomAt(i) && view->State().RoomAt(i)->roomName == name)
                return i;
        }
        return -1;
    }
    CChatRoom* Room(const std::string& name) const {
        const int index = TabOf(name);
        return index < 0 ? nullptr : view->State().RoomAt(index);
    }
    // Gives -1 both when the room has no tab and when the nickname is not in its member list.
    int Row(const std::string& room, const std::string& nick) const {
        const CChatRoom* record = Room(room);
        return record ? record->memberList->FindRow(nick) : -1;
    }
    QString Pane(const std::string& room) const {
        const CChatRoom* record = Room(room);
        return record ? record->history->toPlainText() : QString();
    }
    // The cells of the room-list row of a room, empty when it is not listed.
    QStringList ListedRoom(const QString& room) const {
        // The rows are flushed before they are read, so rows still pending are counted as well.
        CRoomListCtrl* list = view->RoomList();
        list->FlushRows();
        for (int r = 0; r < list->RowCount(); ++r) {
            if (list->CellText(r, 0) != room)
                continue;
            QStringList cells;
            for (int i = 0; i < list->ColumnCount(); ++i)
                cells << list->CellText(r, i);
            return cells;
        }
        return {};
    }
    // True only once member listing has finished and the count matches. For example,
    // Listed("#one", 1) after creating the room means alice alone.
    bool Listed(const std::string& room, int members) const {
        const CChatRoom* record = Room(room);
        return record && !record->memberListing && record->memberList->RowCount() == members;
    }
};

// The server refuses the nickname typed: the view logs on under the alternative it got and
// knows itself by it (its own row, its host right).
TEST_P(RoomsOnServer, ATakenNicknameLogsOnUnderTheAlternative) {
    // The raw client registers "alice" first, so the view's logon under that nickname is refused.
    testsupport::RawIrcClient squatter;
    Peer(squatter, "alice");
    LogOn("alice_");
    roomTabs->EnterRoomByName("#alt", "");
    ASSERT_TRUE(WaitFor([&] { return Listed("#alt", 1); }, 15000));
    EXPECT_EQ(Row("#alt", "alice_"), 0);
    // The view created #alt, so it holds the host right under its alternative nickname.
    EXPECT_EQ(Room("#alt")->ownHostRight, 1);
}

TEST_P(RoomsOnServer, LogOnEnterTwoRoomsAndFollowAMember) {
    LogOn();
    EXPECT_FALSE(view->ServerPane()->toPlainText().isEmpty());
    // The first log on has "List rooms" unchecked, so the list shows only this hint header.
    EXPECT_EQ(view->RoomList()->HeaderText(0), "Right click on this window for the room list");

    roomTabs->EnterRoomByName("#one", "");
    roomTabs->EnterRoomByName("#two", "");
    ASSERT_TRUE(WaitFor([&] { return Listed("#one", 1) && Listed("#two", 1); }, 15000));
    EXPECT_EQ(view->Tabs()->TabText(2), "#one");
    EXPECT_EQ(view->Tabs()->TabText(3), "#two");
    // The room entered last becomes the current tab.
    EXPECT_EQ(view->State().CurrentTab(), 3);
    EXPECT_EQ(Row("#one", "alice"), 0);
    EXPECT_EQ(Room("#one")->memberList->RowImage(0), ImageHost) << "the creator is host";
    EXPECT_EQ(Room("#one")->ownHostRight, 1);
    EXPECT_FALSE(Pane("#one").contains(QStringLiteral("has joined"))) << "no join lines";
    EXPECT_TRUE(commands.Query(ID_ROOM_EXIT).enabled) << "an entered room can be exited";

    testsupport::RawIrcClient bob;
    Peer(bob, "bob");
    bob.send("JOIN #one");
    ASSERT_TRUE(WaitFor([&] { return Row("#one", "bob") == 1; }, 10000));
    EXPECT_EQ(Room("#one")->memberList->RowImage(1), ImageSpeaker);
    EXPECT_TRUE(
        WaitFor([&] { return Pane("#one").endsWith("bob has joined the conversation\n"); }, 5000))
        << Pane("#one").toStdString();
    EXPECT_EQ(Row("#two", "bob"), -1);
    // The member lookup ignores case: "BOB" finds bob in tab 2.
    EXPECT_EQ(roomTabs->FindRoomWithMember("BOB"), 2);

    bob.send("NICK bobby");
    ASSERT_TRUE(WaitFor([&] { return Row("#one", "bobby") == 1; }, 10000));
    EXPECT_TRUE(
        WaitFor([&] { return Pane("#one").endsWith("*** bob is now known as bobby\n"); }, 5000))
        << Pane("#one").toStdString();

    // Host is granted through the room object; the row image changes only once the server's mode
    // change comes back.
    CChatRoom* one = Room("#one");
    one->roomObject.ChangeMemberProperty("Modes", CVariant::Long(MemberMode::Host),
                                         CVariant::String("bobby"));
    ASSERT_TRUE(WaitFor([&] { return one->memberList->RowImage(1) == ImageHost; }, 10000));
    EXPECT_TRUE(Pane("#one").contains("*** alice sets mode: host for bobby ***\n"))
        << Pane("#one").toStdString();

    // Adding voice to a member who is already host leaves the host image on the row.
    one->roomObject.ChangeMemberProperty("Modes", CVariant::Long(MemberMode::Voice),
                                         CVariant::String("bobby"));
    ASSERT_TRUE(WaitFor([&] { return Pane("#one").contains("voice for bobby ***"); }, 10000))
        << Pane("#one").toStdString();
    EXPECT_EQ(one->memberList->RowImage(1), ImageHost);

    bob.send("PART #one :bye");
    ASSERT_TRUE(WaitFor([&] { return Row("#one", "bobby") < 0; }, 10000));
    EXPECT_TRUE(
        WaitFor([&] { return Pane("#one").endsWith("bobby has left the conversation\n"); }, 5000))
        << Pane("#one").toStdString();
    // No message prompt appeared during the whole run.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_P(RoomsOnServer, LogOnListsTheRoomsSortedAndListRoomsRefreshes) {
    testsupport::RawIrcClient bob;
    Peer(bob, "bob");
    bob.send("JOIN #zulu");
    bob.send("JOIN #alpha");
    bob.send("TOPIC #alpha :first room");
    bob.send("MODE #zulu +m");
    // The view logs on only after the server has answered the mode change, so both rooms, the
    // topic and +m exist when the list is asked for.
    ASSERT_FALSE(bob.waitForLine([](const QByteArray& line) {
                        return line.contains("MODE #zulu") && line.contains("+m");
                    })
                     .isEmpty());

    // The first log on (unchecked) shows the hint; logging out clears it, and logging on again
    // with "List all rooms" checked lists the rooms.
    LogOn();
    CRoomListCtrl* list = view->RoomList();
    // The single column is the hint header.
    ASSERT_EQ(list->ColumnCount(), 1);
    ASSERT_TRUE(commands.Run(ID_LOGOUT));
    // Logging out removes the columns at once, before the disconnect completes.
    EXPECT_EQ(list->ColumnCount(), 0);
    ASSERT_TRUE(
        WaitFor([&] { return view->State().IsConnection(ConnectionState::Disconnected); }, 10000));
    // The second logon dialog is answered with "List rooms" checked.
    listRoomsAtLogon = true;
    ASSERT_TRUE(commands.Run(ID_LOGIN));
    ASSERT_TRUE(
        WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 20000));
    ASSERT_TRUE(WaitFor(
        [&] { return !ListedRoom("#alpha").isEmpty() && !ListedRoom("#zulu").isEmpty(); }, 15000))
        << "rows " << list->RowCount();
    // At least three columns. A fourth one, Modes, appears only on InspIRCd, as checked below.
    ASSERT_GE(list->ColumnCount(), 3);
    EXPECT_EQ(list->HeaderText(0), "Name");
    EXPECT_EQ(list->HeaderText(1), "MemberCount");
    EXPECT_EQ(list->HeaderText(2), "Topic");
    // The member count 1 is bob, the only user in #alpha.
    EXPECT_EQ(ListedRoom("#alpha").mid(0, 3), (QStringList{"#alpha", "1", "first room"}));
    // Names must rise strictly from row to row, so the list is sorted and holds no duplicate room.
    for (int r = 1; r < list->RowCount(); ++r)
        EXPECT_LT(list->CellText(r - 1, 0), list->CellText(r, 0)) << r;
    // Once the rows stop coming the progress gives the final count.
    ASSERT_TRUE(WaitFor([&] { return list->Progress()->text().endsWith(" rooms"); }, 10000))
        << list->Progress()->text().toStdString();
    EXPECT_EQ(list->Progress()->text(), QString::number(list->RowCount()) + " rooms");

    // Inside a room the server may tell its modes; the refreshed list shows the new count and
    // keeps the selected room selected.
    roomTabs->EnterRoomByName("#zulu", "");
    // Two members: bob and alice.
    ASSERT_TRUE(WaitFor([&] { return Listed("#zulu", 2); }, 15000));
    view->SelectTab(0);
    for (int r = 0; r < list->RowCount(); ++r) {
        if (list->CellText(r, 0) == "#zulu")
            list->Tree()->setCurrentIndex(list->Model().index(r, 0));
    }
    ASSERT_EQ(list->SelectedName(), "#zulu");
    ASSERT_TRUE(commands.Run(ID_LIST_ROOMS));
    // Listing again clears the rows synchronously, before any reply arrives.
    EXPECT_EQ(list->RowCount(), 0) << "cleared before the answer";
    EXPECT_TRUE(list->Progress()->text().startsWith("Listing rooms"));
    // The refreshed count now includes alice.
    ASSERT_TRUE(WaitFor([&] { return ListedRoom("#zulu").value(1) == "2"; }, 15000));
    EXPECT_EQ(list->SelectedName(), "#zulu");
    if (GetParam() == ServerKind::Inspircd) {
        ASSERT_TRUE(WaitFor([&] { return list->ColumnCount() == 4; }, 5000));
        EXPECT_EQ(list->HeaderText(3), "Modes");
        // The +m set on #zulu shows here along with the entry state.
        EXPECT_EQ(ListedRoom("#zulu").value(3), "free entry, moderated");
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_P(RoomsOnServer, KeyedRoomAsksForTheKeyUntilRightOrCancelled) {
    LogOn();
    testsupport::RawIrcClient bob;
    Peer(bob, "bob");
    // Bob creates both rooms with the key "sesame". Each wait lasts until the server echoes +k, so
    // the key is in place before alice tries to enter.
    for (const char* name : {"#locked", "#sealed"}) {
        const QByteArray room(name);
        bob.send("JOIN " + room);
        bob.send("MODE " + room + " +k sesame");
        ASSERT_FALSE(bob.waitForLine([&](const QByteArray& line) {
                            return line.contains("MODE " + room) && line.contains("+k");
                        })
                         .isEmpty());
    }

    // No key, then a wrong one, then the right one: the same tab enters at last.
    keyAnswers = {QStringLiteral("wrong"), QStringLiteral("sesame")};
    roomTabs->EnterRoomByName("#locked", "");
    // The tab exists as soon as entering starts, before the server accepts the join.
    const int tab = view->State().LastTab();
    ASSERT_TRUE(WaitFor([&] { return Listed("#locked", 2); }, 20000))
        << "key dialogs " << keyDialogs;
    // The entry without a key failed and asked for a key, "wrong" failed and asked again, and
    // "sesame" entered: two dialogs.
    EXPECT_EQ(keyDialogs, 2);
    EXPECT_EQ(TabOf("#locked"), tab);
    EXPECT_EQ(view->Tabs()->TabText(tab), "#locked");
    EXPECT_GE(Row("#locked", "bob"), 0);

    // Cancel gives the tab up.
    keyAnswers = {std::nullopt};
    roomTabs->EnterRoomByName("#sealed", "");
    // The third dialog is cancelled, and the tab made for #sealed is removed.
    ASSERT_TRUE(WaitFor([&] { return keyDialogs == 3 && TabOf("#sealed") < 0; }, 20000));
    EXPECT_EQ(view->State().LastTab(), tab);
    EXPECT_FALSE(roomTabs->IsRoomOpen("#sealed"));
}

TEST_P(RoomsOnServer, RefusedRoomShowsTheRoomErrorAndLosesItsTab) {
    LogOn();
    testsupport::RawIrcClient bob;
    Peer(bob, "bob");
    bob.send("JOIN #closed");
    // The invite-only mode makes the server refuse alice's join.
    bob.send("MODE #closed +i");
    ASSERT_FALSE(bob.waitForLine([](const QByteArray& line) {
                        return line.contains("MODE #closed") && line.contains("+i");
                    })
                     .isEmpty());

    roomTabs->EnterRoomByName("#closed", "");
    // The tab is created at once and is lost only when the refusal arrives.
    ASSERT_GE(TabOf("#closed"), 2);
    ASSERT_TRUE(WaitFor([&] { return TabOf("#closed") < 0; }, 15000));
    // With the only room gone, the last and current tab fall back to 1.
    EXPECT_EQ(view->State().LastTab(), 1);
    EXPECT_EQ(view->State().CurrentTab(), 1);
    // A refusal for invite-only does not ask for a key.
    EXPECT_EQ(keyDialogs, 0);
    // The room error reaches the user as a message prompt that names the room.
    ASSERT_TRUE(WaitFor([&] { return !messages.empty(); }, 5000)) << "no room error box";
    EXPECT_TRUE(messages.front().contains(QStringLiteral("#closed")))
        << messages.front().toStdString();
}

// The name generator makes the parameterised test names end in "ngircd" or "inspircd" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Servers, RoomsOnServer,
                         ::testing::Values(ServerKind::Ngircd, ServerKind::Inspircd),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                             return info.param == ServerKind::Ngircd ? std::string("ngircd")
                                                                     : std::string("inspircd");
                         });

} // namespace
