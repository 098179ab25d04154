#pragma once

// The whole client for the fault suite: a real view (offscreen) with its real control logged on
// to a scripted IRC peer, the room and conversation parts, and a real translation client that
// each case binds to a scripted translation server. Two rooms: "#t" translates what it reads
// (Spanish to English), "#plain" translates nothing.

#include "support/PaneLines.h"
#include "support/ScriptedLineServer.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "translation/Languages.h"
#include "translation/ScriptedRpcServer.h"
#include "translation/TranslationClient.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class FaultClient : public ::testing::Test {
public: // the cases of the suite reach in from their rows
    testsupport::TempConfigHome home;
    testsupport::ScriptedLineServer peer;
    std::unique_ptr<CTranslationClient> translation;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<std::string> messages; // the message boxes shown, in order
    bool answerPings = true;
    CChatRoom* translated = nullptr;
    CChatRoom* plain = nullptr;

    void SetUp() override {
        ASSERT_TRUE(peer.listen());
        peer.setResponder([this](const QByteArray& line) { Answer(line); });
        rpc::RpcOptions options;
        options.connectTimeout = std::chrono::milliseconds(1000);
        options.replyTimeout = std::chrono::milliseconds(1500);
        translation = std::make_unique<CTranslationClient>(options);
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
            CControlOptions control;
            control.floodBurst = 100000;
            control.propertyWaitMs = 200;
            // A silent server is found out in two or three seconds; a line may be 64 KiB.
            control.pingIdleMs = 1000;
            control.pingTimeoutMs = 1000;
            control.logOnTimeoutMs = 3000;
            control.maxLineBytes = 65536;
            return CMsChatPr::Create(owner, control);
        });
        view->Prompter().SetScript([this](CPrompt& prompt) {
            if (prompt.kind == CPrompt::Kind::Dialog)
                return int(QDialog::Rejected);
            messages.push_back(prompt.text.toStdString());
            return int(IDOK);
        });
        view->SetTranslation([this](std::int32_t direction, const std::string& text) {
            return translation->GetTranslation(direction, text);
        });
        ASSERT_TRUE(view->Create());
        view->resize(640, 400);
        LogOnAndEnter();
    }

    void TearDown() override { view.reset(); }

    void Answer(const QByteArray& line) {
        if (line.startsWith("PING ") && answerPings) {
            peer.send("PONG " + line.mid(5));
        } else if (line.startsWith("JOIN ")) {
            for (const QByteArray& room : line.mid(5).split(',')) {
                peer.send(":alice!alice@127.0.0.1 JOIN :" + room);
                peer.send(":irc.test.local 353 alice = " + room + " :@alice bob");
                peer.send(":irc.test.local 366 alice " + room + " :End of NAMES list");
            }
        } else if (line.startsWith("MODE #") && line.count(' ') == 1) {
            peer.send(":irc.test.local 324 alice " + line.mid(5) + " +nt");
        }
    }

    void LogOnAndEnter() {
        view->State().SetOwnNickname("alice");
        const qsizetype before = peer.received().size();
        view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "alice",
                                         CVariant::String("alice"), CVariant::String("Alice"),
                                         CVariant());
        // The USER line of this connection, not of one before.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            const QList<QByteArray>& lines = peer.received();
            return std::any_of(lines.begin() + before, lines.end(),
                               [](const QByteArray& l) { return l.startsWith("USER"); });
        }));
        peer.send(":irc.test.local 001 alice :Welcome alice!alice@127.0.0.1");
        peer.send(":irc.test.local 005 alice PREFIX=(ov)@+ CHANTYPES=# :are supported");
        peer.send(":irc.test.local 376 alice :End of MOTD");
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return view->State().IsConnection(ConnectionState::LoggedOn); }));
        translated = Enter("#t");
        plain = Enter("#plain");
        ASSERT_TRUE(translated && plain);
        translated->roomLanguage = LanguageSpanish;
        translated->readLanguage = translated->inputLanguage = LanguageEnglish;
    }

    CChatRoom* Enter(const std::string& name) {
        view->Chat().RoomTabs().EnterRoomByName(name, "");
        CChatRoom* room = view->State().RoomAt(view->State().LastTab());
        const bool inside = testsupport::WaitFor([&] {
            return room->memberList->RowCount() == 2 &&
                   room->history->toPlainText().contains(QLatin1String("sets room mode"));
        });
        return inside ? room : nullptr;
    }

    // Whether a line of the pane starts with this text, waiting for it a while. Between looks it
    // rests a moment: each look copies the whole pane, and thousands of them a second would be
    // memory churn of the test's own (kept by the address sanitizer) that the cases measure.
    static bool Shows(const CHistory* pane, const std::string& start, int timeoutMs = 5000) {
        return testsupport::WaitFor(
            [&] {
                const std::vector<std::string> lines = testsupport::PaneLines(pane);
                const bool shown =
                    std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(start); });
                if (!shown)
                    QThread::msleep(2);
                return shown;
            },
            timeoutMs);
    }

    // Resident memory of the test process.
    static long RssKiB() {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
    }
};
