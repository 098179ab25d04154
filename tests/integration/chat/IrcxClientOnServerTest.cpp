// The whole client (view, room parts, conversation, control engine) against a real IRCX server
// on loopback: a second user, played by a raw client in IRCX mode, owns the room.
#include "QuickControl.h"
#include "support/OphionServer.h"
#include "support/RawIrcClient.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/MemberModes.h"
#include "chat/RoomPropConnect.h"
#include "chat/RoomPropInfo.h"
#include "chat/RoomPropSheet.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::WaitFor;

// Each test gets a temporary config home, its own server, a fresh view and a raw client named bob.
// The fixture also records every message box shown.
class IrcxClientOnServer : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    testsupport::OphionServer server;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<QString> messages;
    testsupport::RawIrcClient bob;
    // Works the Room > Properties sheet when it opens, then confirms it with OK.
    std::function<void(CRoomPropSheet&)> workSheet;

    void SetUp() override {
        PARLEVOX_START_IRC_SERVER(server);
        ASSERT_TRUE(NoHelpAtStart());
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, QuickControl);
        // Every message box is recorded; of the dialogs only the properties sheet is worked.
        view->Prompter().SetScript([this](CPrompt& prompt) {
            if (prompt.kind != CPrompt::Kind::Dialog) {
                messages.push_back(prompt.text);
                return int(IDOK);
            }
            auto* sheet = dynamic_cast<CRoomPropSheet*>(prompt.dialog);
            // Dialogs other than the properties sheet, and the sheet when no test has set
            // workSheet, are rejected.
            if (!sheet || !workSheet)
                return int(QDialog::Rejected);
            sheet->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
            workSheet(*sheet);
            sheet->accept();
            // The sheet was accepted above, so the dialog's own result is the one returned.
            return CPrompter::kUseDialogResult;
        });
        view->SetTranslation([](std::int32_t, const std::string& text) { return text; });
        ASSERT_TRUE(view->Create());
        view->resize(640, 400);

        // Bob connects in IRCX mode and waits for the 001 welcome, so he is registered before any
        // test sends commands.
        ASSERT_TRUE(bob.connectTo(server.port())) << bob.errorString().toStdString();
        bob.send("IRCX");
        bob.registerAs("bob");
        ASSERT_FALSE(bob.waitForCommand("001").isEmpty()) << bob.errorString().toStdString();
    }

    // The view is destroyed here, while bob, the server and the recorded messages still exist.
    void TearDown() override { view.reset(); }

    void LogOn() {
        view->State().SetOwnNickname("alice");
        view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(server.port()), "alice",
                                         CVariant::String("alice"), CVariant::String("Alice"),
                                         CVariant());
        // Logging on can take a while against the real server, so it waits up to 15000 ms.
        ASSERT_TRUE(
            WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 15000));
    }

    CChatRoom* Enter(const std::string& room) {
        view->Chat().RoomTabs().EnterRoomByName(room, "");
        CChatRoom* record = view->State().RoomAt(view->State().LastTab());
        // Entering counts as done only when the member listing has finished and alice appears in
        // it. On timeout the function returns nullptr, which the tests assert against.
        const bool inside = WaitFor(
            [&] { return !record->memberListing && record->memberList->FindRow("alice") >= 0; },
            10000);
        return inside ? record : nullptr;
    }

    void Type(const std::string& text) {
        view->Input()->setPlainText(QString::fromStdString(text));
    }

    // Waits, with the window's events running, for bob to read a line holding `text`.
    bool BobReads(const QByteArray& text) {
        // Each poll waits only briefly for a new line, letting the window's events run. It then
        // searches every line received so far, so a line read on an earlier poll still counts.
        return WaitFor([&] {
            bob.waitForLine([&](const QByteArray& line) { return line.contains(text); }, 20);
            for (const QByteArray& line : bob.received())
                if (line.contains(text))
                    return true;
            return false;
        });
    }

    // Waits for the pane of `room` to hold a line ending with `tail`.
    bool PaneShows(const CChatRoom& room, const QString& tail) {
        return WaitFor([&] {
            for (const QString& line : room.history->toPlainText().split('\n'))
                if (line.endsWith(tail))
                    return true;
            return false;
        });
    }
};

TEST_F(IrcxClientOnServer, EnterAnOwnedRoomTalkAndWhisperBothWays) {
    // Bob creates the room first, which makes him its owner. The 366 reply marks the end of his
    // join.
    bob.send("JOIN %#Sala");
    ASSERT_FALSE(bob.waitForCommand("366").isEmpty());

    LogOn();
    // The control engine and the shared state must agree on the protocol the server answered with.
    EXPECT_EQ(view->Control()->ServerProtocol(), 1);
    EXPECT_EQ(view->State().ServerProtocol(), 1);

    CChatRoom* room = Enter("%#Sala");
    ASSERT_NE(room, nullptr);
    const int bobRow = room->memberList->FindRow("bob");
    ASSERT_GE(bobRow, 0);
    // The owner shows as host and alice as a speaker. Alice has no host right of her own yet.
    EXPECT_EQ(room->memberList->RowImage(bobRow), ImageHost) << "the owner has the gavel";
    EXPECT_EQ(room->memberList->RowImage(room->memberList->FindRow("alice")), ImageSpeaker);
    EXPECT_EQ(room->ownHostRight, 0);

    // Room lines both ways.
    Type("hola a todos");
    ASSERT_TRUE(commands.Run(ID_SEND));
    EXPECT_TRUE(BobReads("PRIVMSG %#Sala :hola a todos"));
    bob.send("PRIVMSG %#Sala :bienvenida");
    EXPECT_TRUE(PaneShows(*room, QStringLiteral("bienvenida")))
        << room->history->toPlainText().toStdString();

    // A whisper to the selected member goes out as WHISPER, and bob's comes back as one.
    room->memberList->SelectRow(room->memberList->FindRow("bob"));
    Type("psst");
    ASSERT_TRUE(commands.Run(ID_WHISPER));
    EXPECT_TRUE(BobReads("WHISPER %#Sala bob :psst"));
    bob.send("WHISPER %#Sala alice :secreto");
    EXPECT_TRUE(PaneShows(*room, QStringLiteral("<bob whispers>\tsecreto")))
        << room->history->toPlainText().toStdString();

    // The message after << is evaluated only on failure, when messages has at least one entry.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

// The room's properties as the owner set them reach the entering member; made host, the member
// changes the topic and the greeting through the sheet and the owner sees both arrive.
TEST_F(IrcxClientOnServer, ReadTheRoomsPropertiesThenChangeThemAsHost) {
    bob.send("JOIN %#Sala");
    ASSERT_FALSE(bob.waitForCommand("366").isEmpty());
    // The topic and the moderated mode are set before alice logs on, so she must read them as she
    // enters.
    bob.send("PROP %#Sala TOPIC :Hablamos de todo");
    bob.send("MODE %#Sala +m");
    ASSERT_FALSE(bob.waitForCommand("MODE").isEmpty());

    LogOn();
    CChatRoom* room = Enter("%#Sala");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(WaitFor([&] { return room->topic == "Hablamos de todo"; })) << room->topic;
    ASSERT_TRUE(WaitFor([&] { return (room->roomModes & RoomMode::Moderated) != 0; }));
    EXPECT_TRUE(PaneShows(*room, QStringLiteral("sets room mode: free entry, moderated ***")))
        << room->history->toPlainText().toStdString();
    // The room is moderated and alice has no voice, so she is listed as an observer.
    EXPECT_EQ(room->memberList->RowImage(room->memberList->FindRow("alice")), ImageObserver)
        << "no voice in a moderated room";

    // Being made operator by the owner gives alice host right 1, which lets her open the
    // properties sheet.
    bob.send("MODE %#Sala +o alice");
    ASSERT_TRUE(WaitFor([&] { return room->ownHostRight == 1; }));
    bool worked = false;
    workSheet = [&](CRoomPropSheet& sheet) {
        QLineEdit* topic = sheet.InfoPage().TopicEdit();
        EXPECT_EQ(topic->text(), "Hablamos de todo");
        topic->selectAll();
        QTest::keyClicks(topic, "Nuevo tema");
        // The connect page, with the greeting field, is checked for before typing into it.
        ASSERT_NE(sheet.ConnectPage(), nullptr) << "an IRCX server has the second page";
        QTest::keyClicks(sheet.ConnectPage()->JoinEdit(), "Bienvenidos");
        worked = true;
    };
    ASSERT_TRUE(commands.Run(ID_ROOM_PROPERTIES));
    EXPECT_TRUE(worked);
    EXPECT_TRUE(BobReads("%#Sala :Nuevo tema"));
    // Bob asks for the ONJOIN property, and the reply shows that the greeting typed on the sheet
    // reached the server.
    bob.send("PROP %#Sala ONJOIN");
    EXPECT_TRUE(BobReads("ONJOIN :Bienvenidos"));
    EXPECT_TRUE(WaitFor([&] { return room->topic == "Nuevo tema"; }));
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

} // namespace
