// Enters rooms of many members through the real control and view: a scripted peer on loopback
// answers the JOIN with the whole member listing, and the clock runs from the Enter Room call
// until the room's member list holds every member and the listing has ended. Prints the
// milliseconds of each round and their median (target: under 150 ms for 5 000 members).
//
//   chat_bench [members] [rounds]
//
// The view has all its chat parts (texts pass untranslated): the member events pass through
// each room's order of lines, as the program runs them.

#include "support/ScriptedLineServer.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "control/MsChatPr.h"
#include "settings/ChatSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The NAMES replies of a room: as many nicknames per line as fit in 512 bytes, a few of them
// hosts and voiced, as a busy room has.
std::vector<QByteArray> ListingLines(const QByteArray& room, int members) {
    std::vector<QByteArray> lines;
    const QByteArray head = ":irc.test.local 353 me = " + room + " :";
    QByteArray line = head + "@me";
    for (int i = 1; i < members; ++i) {
        const QByteArray prefix = i % 50 == 0 ? "@" : i % 7 == 0 ? "+" : "";
        const QByteArray nick = prefix + "member" + QByteArray::number(i);
        if (line.size() + 1 + nick.size() > 500) {
            lines.push_back(line);
            line = head + nick;
        } else {
            line += ' ' + nick;
        }
    }
    lines.push_back(line);
    lines.push_back(":irc.test.local 366 me " + room + " :End of /NAMES list.");
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    testsupport::ScriptedLineServer peer;
    if (!peer.listen()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    peer.setResponder([&](const QByteArray& line) {
        if (line.startsWith("NICK ")) {
            peer.send(":irc.test.local 001 me :Welcome me!u@127.0.0.1");
            peer.send(":irc.test.local 376 me :End of MOTD");
        } else if (line.startsWith("JOIN ")) {
            const QByteArray room = line.mid(5).split(' ').front();
            QByteArray burst = ":me!u@127.0.0.1 JOIN :" + room + "\r\n";
            for (const QByteArray& reply : ListingLines(room, members))
                burst += reply + "\r\n";
            peer.sendRaw(burst);
        }
    });

    CChatSettings settings;
    CCommandTable commands;
    // Flood control would pace the JOIN and PART of later rounds; the figure is the client's.
    CGabbexView view(settings, commands, nullptr, [](QObject* owner) {
        CControlOptions options;
        options.floodBurst = 1000;
        options.floodIntervalMs = 1;
        return CMsChatPr::Create(owner, options);
    });
    view.Prompter().SetScript([](CPrompt&) { return int(QDialog::Rejected); });
    view.SetTranslation([](std::int32_t, const std::string& text) { return text; });
    if (!view.Create())
        return 1;
    view.resize(640, 400);
    view.show();
    view.State().SetOwnNickname("me");
    view.Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "me",
                                    CVariant::String("u"), CVariant::String("Me"),
                                    CVariant::String(""));
    if (!testsupport::WaitFor([&] { return view.State().IsConnection(ConnectionState::LoggedOn); },
                              10000)) {
        std::fprintf(stderr, "did not log on\n");
        return 1;
    }

    CRoomTabs* roomTabs = &view.Chat().RoomTabs();
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const std::string name = "#big" + std::to_string(round);
        QElapsedTimer clock;
        clock.start();
        roomTabs->EnterRoomByName(name, "");
        const int index = view.State().LastTab();
        const bool complete = testsupport::WaitFor(
            [&] {
                const CChatRoom* room = view.State().RoomAt(index);
                return room && room->memberList->RowCount() == members && !room->memberListing;
            },
            60000);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!complete) {
            std::fprintf(stderr, "round %d: the member list did not complete\n", round);
            return 1;
        }
        times.push_back(ms);
        std::printf("round %d: %d members listed in %.1f ms\n", round, members, ms);
        roomTabs->RemoveRoomTab(index);
    }
    std::sort(times.begin(), times.end());
    std::printf("enter room of %d members (%s): median %.1f ms, best %.1f ms (target < 150 ms)\n",
                members, "full client", times[times.size() / 2], times.front());

    // The idle pass runs every command's update rule after each burst of events; in a big room
    // with its last member selected it must not cost more than in a small one.
    roomTabs->EnterRoomByName("#idle", "");
    const int index = view.State().LastTab();
    testsupport::WaitFor(
        [&] {
            const CChatRoom* room = view.State().RoomAt(index);
            return room && room->memberList->RowCount() == members && !room->memberListing;
        },
        60000);
    view.SelectTab(index);
    CMemberListCtrl* list = view.State().RoomAt(index)->memberList;
    list->SelectRow(members - 1);
    constexpr int kPasses = 200;
    QElapsedTimer passClock;
    passClock.start();
    for (int pass = 0; pass < kPasses; ++pass)
        commands.UpdateAll();
    std::printf("idle command pass in a room of %d members, the last selected: %.1f us\n", members,
                double(passClock.nsecsElapsed()) / 1e3 / kPasses);
    return 0;
}
