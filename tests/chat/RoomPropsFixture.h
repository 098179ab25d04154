#pragma once

// A real view with its real control logged on to a scripted IRC or IRCX peer on loopback, for
// the room properties: the peer answers JOIN, the room's modes and its IRCX properties as the
// test sets them, and records every line the client sends.

#include "support/ScriptedLineServer.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomPropSheet.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"

#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class RoomPropsFixture : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    testsupport::ScriptedLineServer peer;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<std::string> messages;
    // Works the sheet when it opens; returns the dialog's answer (Cancel by default).
    std::function<int(CRoomPropSheet&)> workSheet = [](CRoomPropSheet&) {
        return int(QDialog::Rejected);
    };
    int sheetsShown = 0;
    bool ircx = false;
    // The answer to the client's question for the room's modes (after the room's name).
    QByteArray modeReply = "+nt";
    // The members listed on entering.
    QByteArray names = "@alice bob +carol";
    // The room's IRCX properties as the peer lists them on entering, each "NAME :value".
    std::vector<QByteArray> ircxProperties;

    void SetUp() override {
        ASSERT_TRUE(peer.listen());
        peer.setResponder([this](const QByteArray& line) { Answer(line); });
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
            CControlOptions options;
            options.floodBurst = 100000; // every line at once
            options.propertyWaitMs = 200;
            return CMsChatPr::Create(owner, options);
        });
        view->Prompter().SetScript([this](CPrompt& prompt) {
            if (prompt.kind != CPrompt::Kind::Dialog) {
                messages.push_back(prompt.text.toStdString());
                return int(IDOK);
            }
            auto* sheet = dynamic_cast<CRoomPropSheet*>(prompt.dialog);
            if (!sheet)
                return int(QDialog::Rejected);
            ++sheetsShown;
            // Shown as the user sees it, so the clicks and keys reach real widgets.
            sheet->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
            return workSheet(*sheet);
        });
        view->SetTranslation([](std::int32_t, const std::string& text) { return text; });
        ASSERT_TRUE(view->Create());
        view->resize(640, 400);
    }

    void TearDown() override { view.reset(); }

    void LogOn() {
        view->State().SetOwnNickname("alice");
        view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "alice",
                                         CVariant::String("alice"), CVariant::String("Alice"),
                                         CVariant());
        ASSERT_TRUE(
            peer.waitForLineMatching([](const QByteArray& l) { return l.startsWith("USER"); }));
        if (ircx)
            peer.send(":irc.test.local 800 alice 1 0 ANON 512 *");
        peer.send(":irc.test.local 001 alice :Welcome alice!alice@127.0.0.1");
        peer.send(ircx ? ":irc.test.local 005 alice PREFIX=(qov).@+ CHANTYPES=%#& :are supported"
                       : ":irc.test.local 005 alice PREFIX=(ov)@+ CHANTYPES=# :are supported");
        peer.send(":irc.test.local 376 alice :End of MOTD");
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return view->State().IsConnection(ConnectionState::LoggedOn); }));
        ASSERT_EQ(view->Control()->ServerProtocol(), ircx ? 1 : 0);
        messages.clear();
    }

    void Answer(const QByteArray& line) {
        if (line.startsWith("JOIN ")) {
            const QByteArray room = line.mid(5);
            peer.send(":alice!alice@127.0.0.1 JOIN :" + room);
            peer.send(":irc.test.local 353 alice = " + room + " :" + names);
            peer.send(":irc.test.local 366 alice " + room + " :End of NAMES list");
        } else if (line.startsWith("MODE ") && line.count(' ') == 1) {
            peer.send(":irc.test.local 324 alice " + line.mid(5) + " " + modeReply);
        } else if (line.startsWith("PROP ") && line.count(' ') == 2) {
            const QByteArray room = line.split(' ').at(1);
            for (const QByteArray& property : ircxProperties)
                peer.send(":irc.test.local 818 alice " + room + " " + property);
            peer.send(":irc.test.local 819 alice " + room + " :End of properties");
        }
    }

    // Enters a room and waits until its members and properties are in.
    CChatRoom& Enter(const std::string& name = "#r", int members = 3) {
        view->Chat().RoomTabs().EnterRoomByName(name, "");
        CChatRoom* room = view->State().RoomAt(view->State().LastTab());
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return room->memberList->RowCount() == members && !room->memberListing &&
                   room->roomName == name && Settled() && PaneHas(*room, "sets room mode");
        }));
        EXPECT_TRUE(peer.sync());
        peer.takeNew();
        return *room;
    }

    bool Settled() { return view->Chat().Conversation().Queue().PendingCount() == 0; }

    static bool PaneHas(const CChatRoom& room, const char* text) {
        return room.history->toPlainText().contains(QLatin1String(text));
    }

    // Runs Room > Properties as the user would and returns every line sent because of it.
    QList<QByteArray> RunPropertiesCommand() {
        EXPECT_TRUE(commands.Run(ID_ROOM_PROPERTIES));
        return SentSinceLast();
    }

    QList<QByteArray> SentSinceLast() {
        EXPECT_TRUE(testsupport::WaitFor([this] { return Settled(); }));
        EXPECT_TRUE(peer.sync());
        return peer.takeNew();
    }

    // Lets the server's lines reach the record, in order.
    void Deliver(const std::vector<QByteArray>& lines) {
        for (const QByteArray& line : lines)
            peer.send(line);
        ASSERT_TRUE(peer.sync());
        ASSERT_TRUE(testsupport::WaitFor([this] { return Settled(); }));
    }
};
