// A long run of steady traffic through the whole client: a scripted IRC server on its own thread
// fills 48 rooms with 1 000 lines a second in total, and half of the rooms translate every line
// (Spanish through English into French, two calls) through the project's translation server,
// run as its own process on its phrase-table engine. Prints, each minute, the client's resident
// memory, its CPU share, the lines received and still waiting for translation, and the longest
// time the event loop went without running a 5 ms timer (in wall time and in the client
// thread's own CPU time, which a busy machine does not inflate). Targets: memory flat, no pass
// over 50 ms.
//
//   soak_bench [seconds=600] [rooms=48] [lines-per-second=1000]

#include "SoakPeer.h"
#include "SoakProbe.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "settings/ChatSettings.h"
#include "translation/Languages.h"
#include "translation/TranslationClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each line is a direction, a source text and its translation, separated by tabs: es-en pairs for
// the peer's Spanish words and en-fr pairs for their English results, so both calls of a
// translated room have entries.
constexpr const char* kPhrases = "es-en\thola\thello\n"
                                 "es-en\tamigos\tfriends\n"
                                 "es-en\tque tal\thow are you\n"
                                 "en-fr\thello\tbonjour\n"
                                 "en-fr\tfriends\tamis\n"
                                 "en-fr\thow are you\tcomment ça va\n";

// Every room's NAMES reply lists this many nicknames, "me" and user1 to user19, and the wait for
// entered rooms compares member-list rows against it.
constexpr int kMembersPerRoom = 20;

// Port 0 lets the system pick a free loopback port; it is read back, and the listening socket
// closes when the probe goes out of scope. serverPort() gives 0 when the listen failed.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The translation server as the user runs it: its own process, with a configuration file.
bool StartTranslationServer(QProcess& process, const QTemporaryDir& dir, quint16 port) {
    QFile phrases(dir.filePath(QStringLiteral("phrases.tsv")));
    QFile config(dir.filePath(QStringLiteral("server.conf")));
    if (!phrases.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return false;
    phrases.write(kPhrases);
    phrases.close();
    // The configuration names the phrase-table engine and points it at the file just written, by
    // its path inside the temporary directory.
    config.write("[server]\nlisten = 127.0.0.1\nqueue_limit = 100000\n[engines]\n"
                 "default = phrasetable\nwarm_up = false\n[phrasetable]\nfile = " +
                 phrases.fileName().toUtf8() + "\n");
    config.close();
    // The server's stderr goes to this process's stderr; its stdout is kept by QProcess and never
    // read.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The executable's path comes from the PARLEVOX_TRANSLATION_SERVER macro. The client later
    // connects to `port` directly, and the mapper port is just another free port.
    process.start(QStringLiteral(PARLEVOX_TRANSLATION_SERVER),
                  {QStringLiteral("--config=") + config.fileName(),
                   QStringLiteral("--port=%1").arg(port),
                   QStringLiteral("--mapper-port=%1").arg(FreePort())});
    // waitForStarted only tells that the process was launched, not that it listens; the loop below
    // waits for that.
    if (!process.waitForStarted(5000))
        return false;
    // Ready once it accepts connections.
    QElapsedTimer clock;
    clock.start();
    // A refused connect returns at once, so a slow start is retried about every 50 ms; a connect
    // that hangs costs up to 200 ms per try, all within 5 seconds.
    while (clock.elapsed() < 5000) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the window be created without a display, unless the caller chose
    // a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    // Set before QApplication exists, so anything stored under the configuration home goes into a
    // temporary directory that is removed at exit.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument falls to the floor: 10
    // seconds, 2 rooms or 1 line a second.
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const int roomCount = argc > 2 ? std::max(2, std::atoi(argv[2])) : 48;
    const int rate = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;

    QTemporaryDir serverDir;
    QProcess server;
    const quint16 serverPort = FreePort();
    if (!StartTranslationServer(server, serverDir, serverPort)) {
        std::fprintf(stderr, "the translation server did not start\n");
        return 1;
    }

    std::vector<std::string> rooms;
    for (int i = 1; i <= roomCount; ++i)
        rooms.push_back("#soak" + std::to_string(i));
    SoakPeer peer(rooms, {"hola amigos", "que tal", "hola", "amigos que tal hola"},
                  kMembersPerRoom);
    const int port = peer.Listen();
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }

    CTranslationClient client;
    // The "host[port]" form sends the client straight to the server's own port; the second
    // callback is left empty.
    const std::string host = "127.0.0.1[" + std::to_string(serverPort) + "]";
    client.BindTranslationServer({[host](std::string& value) {
                                      value = host;
                                      return true;
                                  },
                                  {}});
    CChatSettings settings;
    CCommandTable commands;
    // The factory gives the control a flood burst far above the number of commands this run sends.
    auto view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
        CControlOptions options;
        options.floodBurst = 100000;
        return CMsChatPr::Create(owner, options);
    });
    // Every dialog is rejected and every other prompt answered IDOK, so nothing waits for a user.
    view->Prompter().SetScript([](CPrompt& prompt) {
        return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
    });
    view->SetTranslation([&client](std::int32_t direction, const std::string& text) {
        return client.GetTranslation(direction, text);
    });
    if (!view->Create())
        return 1;
    view->resize(1000, 700);
    view->show();
    view->State().SetListRoomsAtLogon(false);
    view->State().SetOwnNickname("me");
    view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(port), "me",
                                     CVariant::String("me"), CVariant::String("me"), CVariant());
    // WaitUntil runs the event loop in 5 ms slices until logged on, for up to 10 seconds.
    if (!SoakProbe::WaitUntil([&] { return view->State().IsConnection(ConnectionState::LoggedOn); },
                              10000)) {
        std::fprintf(stderr, "no log-on\n");
        return 1;
    }
    for (const std::string& room : rooms)
        view->Chat().RoomTabs().EnterRoomByName(room, "");
    std::vector<CChatRoom*> records;
    // Records are rebuilt on every try. A room counts only once its member list shows all 20
    // names, so each room in records has been entered and has its NAMES reply. The wait lasts up
    // to 60 seconds.
    const bool entered = SoakProbe::WaitUntil(
        [&] {
            records.clear();
            for (int tab = 0; tab <= view->State().LastTab(); ++tab) {
                CChatRoom* room = view->State().RoomAt(tab);
                if (room && room->memberList && room->memberList->RowCount() == kMembersPerRoom)
                    records.push_back(room);
            }
            return int(records.size()) == roomCount;
        },
        60000);
    if (!entered) {
        std::fprintf(stderr, "entered %d of %d rooms\n", int(records.size()), roomCount);
        return 1;
    }
    // Records 0, 2, 4 and so on get Spanish as the room language and French as the read language:
    // 24 of 48 rooms, or 3 of 5 (indices 0, 2, 4), which matches (roomCount + 1) / 2 in the
    // header.
    for (std::size_t i = 0; i < records.size(); i += 2) {
        records[i]->roomLanguage = LanguageSpanish;
        records[i]->readLanguage = LanguageFrench;
    }

    long long received = 0;
    QObject::connect(view->Control(), &CMsChatPr::RoomMessageReceived, view.get(),
                     [&received] { ++received; });
    CSendReceive* conversation = &view->Chat().Conversation();
    SoakProbe probe(server.processId());
    std::printf("soak: %d rooms (%d translated es>en>fr through the server's phrase table), "
                "%d lines/s in total, %d s\n",
                roomCount, (roomCount + 1) / 2, rate, seconds);
    std::printf("  %5s %9s %9s %7s %8s %8s %9s %9s %7s\n", "s", "sent", "received", "waiting",
                "RSS MiB", "srv MiB", "stall ms", "stall CPU", "CPU %");
    std::fflush(stdout);
    peer.StartTraffic(rate);
    // Rows are printed only at whole intervals. With 150 seconds there are rows at 60 and 120, and
    // the run ends at 120.
    const int interval = std::min(60, seconds);
    for (int at = interval; at <= seconds; at += interval) {
        // Run blocks while the event loop runs for one interval. Meanwhile the peer keeps sending
        // and the view handles and translates the lines.
        const SoakProbe::Minute minute = probe.Run(interval);
        // "waiting" is the conversation queue's pending count at the moment the row is printed,
        // not a figure over the minute.
        std::printf("  %5d %9lld %9lld %7d %8.1f %8.1f %9lld %9.0f %7.1f\n", at, peer.LinesSent(),
                    received, int(conversation->Queue().PendingCount()), minute.rssMiB,
                    minute.serverRssMiB, static_cast<long long>(minute.longestMs),
                    minute.longestCpuMs, minute.cpuPercent);
        std::fflush(stdout);
    }
    // The peer's threads are stopped and joined first. Then the view is destroyed, and only then
    // does the server get SIGTERM and up to 5 seconds to exit.
    peer.Stop();
    const SoakProbe::Totals totals = probe.TotalsSoFar();
    std::printf("  longest event-loop pass over the run: %lld ms wall, %.0f ms of client CPU "
                "(target: none over 50 ms); RSS first minute %.1f MiB, last %.1f MiB\n",
                static_cast<long long>(totals.longestMs), totals.longestCpuMs, totals.firstRssMiB,
                totals.lastRssMiB);
    view.reset();
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
