// A 100,000-line flood through the whole client: the main window (frame, menus, idle command
// updates, the view and its panes) shown on the offscreen platform, logged on to a scripted
// server on loopback that runs on threads of its own. The server first answers the JOIN with a
// 5,000-member room, then sends the flood, each followed by a PING; a figure ends when the PONG
// arrives and the client has gone quiet (its deferred drawing done). Prints the client's CPU
// seconds (the process's, less the server threads') and wall time for each, as the side-by-side
// benchmark measures them, and checks that the pane shows the flood's last line. With "passes" it
// also prints the longest event-loop pass (wall time between the ticks of a 5 ms timer, and the
// window thread's CPU in it, which tells a long pass from a busy machine); the ticks wake the
// window's idle command updates, so the CPU figures of such a run are higher.
//
//   flood_bench [lines] [members] [passes]

#include "FloodPeer.h"

#include "app/GabbexView.h"
#include "app/MainFrame.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/RoomTabs.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "settings/ChatSettings.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace {

constexpr const char* kRoom = "#flood";

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool Spin(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The client's CPU so far: the whole process less what the server's threads used.
double ClientCpu(const FloodPeer& peer) {
    return ProcessCpuSeconds() - peer.CpuSeconds();
}

// Runs the event loop until the client used under 2 % of a core for 300 ms.
void WaitQuiet(const FloodPeer& peer) {
    double last = ClientCpu(peer);
    for (int round = 0; round < 100; ++round) {
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        const double now = ClientCpu(peer);
        if (now - last < 0.006)
            return;
        last = now;
    }
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Figure {
    double cpu = 0;
    double wall = 0;
    // The longest gap between ticks, and the most window-thread CPU spent between two ticks.
    double longestPassMs = 0;
    double longestPassCpuMs = 0;
};

// Writes bytes and a PING; the figure ends when the client has answered it and gone quiet.
bool Measure(FloodPeer& peer, std::string bytes, const std::string& token, bool passes,
             Figure& figure) {
    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer sinceTick;
    double cpuAtTick = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double cpu = ThreadCpuMs();
        figure.longestPassMs =
            std::max(figure.longestPassMs, double(sinceTick.nsecsElapsed()) / 1e6);
        figure.longestPassCpuMs = std::max(figure.longestPassCpuMs, cpu - cpuAtTick);
        sinceTick.restart();
        cpuAtTick = cpu;
    });
    const double cpu0 = ClientCpu(peer);
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    cpuAtTick = ThreadCpuMs();
    if (passes)
        ticker.start();
    peer.SendThenPing(std::move(bytes), token);
    if (!Spin([&] { return peer.Ponged(token); }, 600000))
        return false;
    figure.wall = double(wall.nsecsElapsed()) / 1e9;
    WaitQuiet(peer);
    ticker.stop();
    figure.cpu = ClientCpu(peer) - cpu0;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int members = argc > 2 ? std::max(2, std::atoi(argv[2])) : 5000;
    const bool passes = argc > 3 && std::string(argv[3]) == "passes";

    FloodPeer peer(kRoom);
    const int port = peer.Listen();
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    CChatSettings settings;
    CMainFrame frame;
    if (!frame.Create())
        return 1;
    auto* view = new CGabbexView(settings, frame.Commands(), &frame,
                                 [](QObject* owner) { return CMsChatPr::Create(owner, {}); });
    frame.SetView(view);
    view->Prompter().SetScript([](CPrompt& prompt) {
        return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
    });
    if (!view->Create())
        return 1;
    frame.UpdateCommandUI();
    frame.show();
    view->State().SetListRoomsAtLogon(false);
    view->State().SetOwnNickname("bench");
    view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(port), "bench",
                                     CVariant::String("bench"), CVariant::String("bench"),
                                     CVariant());
    if (!Spin([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 10000)) {
        std::fprintf(stderr, "no log-on\n");
        return 1;
    }
    view->Chat().RoomTabs().EnterRoomByName(kRoom, "");
    if (!Spin([&] { return peer.JoinAsked(); }, 10000)) {
        std::fprintf(stderr, "no JOIN\n");
        return 1;
    }
    WaitQuiet(peer);

    Figure room;
    Figure flood;
    if (!Measure(peer, peer.RoomAnswer(members), "room", passes, room) ||
        !Measure(peer, peer.Flood(lines), "flood", passes, flood)) {
        std::fprintf(stderr, "no PONG\n");
        return 1;
    }
    const CChatRoom* record = view->State().RoomAt(view->State().LastTab());
    const QString shown = record && record->history ? record->history->toPlainText() : QString();
    const bool last = shown.trimmed().endsWith(QStringLiteral(" %1").arg(lines - 1));

    std::printf("%d-member room: %.3f s CPU, %.3f s wall\n", members, room.cpu, room.wall);
    std::printf("%d-line flood:  %.3f s CPU, %.3f s wall, %.0f lines/s, %.2f us CPU/line%s\n",
                lines, flood.cpu, flood.wall, double(lines) / flood.wall,
                flood.cpu * 1e6 / double(lines), last ? "" : " (last line missing)");
    if (passes)
        std::printf("longest event-loop pass in the flood: %.1f ms wall, %.1f ms window-thread "
                    "CPU (target: under 50 ms)\n",
                    flood.longestPassMs, flood.longestPassCpuMs);
    return last ? 0 : 1;
}
