#pragma once

// A real view with its real control logged on to a scripted IRC peer on loopback, the room and
// conversation parts installed, a translator that marks its steps, and every prompt answered by
// the test. Rooms are entered through the real commands; the peer answers JOIN and MODE.

#include "support/PaneLines.h"
#include "support/RecordingTranslator.h"
#include "support/ScriptedLineServer.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "app/RoomsTab.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "chattypes/ChatModes.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "settings/ChatSettings.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ConversationFixture : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    testsupport::ScriptedLineServer peer;
    testsupport::RecordingTranslator translator;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    CSendReceive* conversation = nullptr;
    // Texts of the message boxes shown, in order.
    std::vector<std::string> messages;
    std::function<int(CPrompt&)> answerMessage = [](CPrompt&) { return int(IDOK); };
    std::function<int(QDialog&)> answerDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // Members the peer lists for each room it is asked to join.
    std::map<QByteArray, QByteArray> names;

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
            if (prompt.kind == CPrompt::Kind::Dialog)
                return answerDialog(*prompt.dialog);
            messages.push_back(prompt.text.toStdString());
            return answerMessage(prompt);
        });
        view->SetTranslation(translator.Function());
        ASSERT_TRUE(view->Create());
        conversation = &view->Chat().Conversation();
        view->resize(640, 400);
        LogOn();
        messages.clear();
    }

    void TearDown() override { view.reset(); }

    void LogOn() {
        view->State().SetOwnNickname("alice");
        view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "alice",
                                         CVariant::String("alice"), CVariant::String("Alice"),
                                         CVariant());
        ASSERT_TRUE(
            peer.waitForLineMatching([](const QByteArray& l) { return l.startsWith("USER"); }));
        peer.send(":irc.test.local 001 alice :Welcome alice!alice@127.0.0.1");
        peer.send(":irc.test.local 005 alice PREFIX=(ov)@+ CHANTYPES=# :are supported");
        peer.send(":irc.test.local 376 alice :End of MOTD");
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return view->State().IsConnection(ConnectionState::LoggedOn); }));
    }

    void Answer(const QByteArray& line) {
        if (line.startsWith("JOIN ")) {
            const QByteArray room = line.mid(5);
            peer.send(":alice!alice@127.0.0.1 JOIN :" + room);
            const auto listed = names.find(room);
            peer.send(":irc.test.local 353 alice = " + room + " :" +
                      (listed != names.end() ? listed->second : QByteArray("@alice bob +carol")));
            peer.send(":irc.test.local 366 alice " + room + " :End of NAMES list");
        } else if (line.startsWith("MODE #") && line.count(' ') == 1) {
            peer.send(":irc.test.local 324 alice " + line.mid(5) + " +nt");
        }
    }

    // Enters a room through the room parts and waits until its members are listed and its
    // properties are in; the conversation then starts empty (without the room mode line).
    CChatRoom& Enter(const std::string& name, int members = 3) {
        view->Chat().RoomTabs().EnterRoomByName(name, "");
        CChatRoom* room = view->State().RoomAt(view->State().LastTab());
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return room->memberList->RowCount() == members && Settled() &&
                   room->history->toPlainText().contains(QLatin1String("sets room mode"));
        }));
        room->history->Clear();
        return *room;
    }

    bool Settled() {
        return testsupport::WaitFor([this] { return conversation->Queue().PendingCount() == 0; });
    }

    // Adds the message lines (PRIVMSG, NOTICE and AWAY) the peer received since the last call
    // to sent; true when the round-trip marker was among the lines.
    bool CollectSent(std::vector<std::string>& sent) {
        bool marked = false;
        for (const QByteArray& line : peer.takeNew()) {
            if (line == kMarkerLine)
                marked = true;
            else if (line.startsWith("PRIVMSG ") || line.startsWith("NOTICE ") ||
                     line.startsWith("AWAY"))
                sent.push_back(line.toStdString());
        }
        return marked;
    }

    // Waits until the peer has received count message lines since the last call, and then
    // for everything else the client had to send: once the conversation's queue is idle, a
    // marker the control sends behind all of it comes through the same connection last.
    std::vector<std::string> WaitSent(std::size_t count) {
        std::vector<std::string> sent;
        testsupport::WaitFor([&] {
            CollectSent(sent);
            return sent.size() >= count;
        });
        EXPECT_TRUE(Settled());
        view->Control()->SendPrivateMessage(MessageType::Say, CVariant::String("marker"),
                                            CVariant::StringArray({"marker.test"}), CVariant());
        bool marked = false;
        EXPECT_TRUE(testsupport::WaitFor([&] {
            marked = CollectSent(sent) || marked;
            return marked;
        }));
        return sent;
    }

    static constexpr const char* kMarkerLine = "PRIVMSG marker.test :marker";

    void Type(const std::string& text) {
        view->Input()->setPlainText(QString::fromStdString(text));
    }
};
