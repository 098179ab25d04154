// A big network's room list through the whole client: a loopback peer on its own thread answers
// LIST with many 322 rows (made-up but realistic room names, member counts and topics of 0 to
// 300 characters), and the real control and view (shown, offscreen) list them. Prints the time
// from List Rooms until every row is listed and sorted, the longest time the event loop went
// without running a 5 ms timer while they arrived, the client thread's CPU time and the resident
// memory before and after (targets: under 1.5 s of CPU, no stall over 50 ms, at most 40 MiB
// added for 50 000 rows).
//
//   roomlist_bench [rows]

#include "bench/support/LoopbackListener.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "chat/RoomListCtrl.h"
#include "chat/RoomListFilter.h"
#include "chat/RoomListModel.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kSyllables[] = {
    "chat",   "cafe", "club", "zone", "net",  "talk", "team", "fans", "help", "linux", "music",
    "games",  "news", "rock", "soft", "code", "art",  "film", "book", "room", "city",  "euro",
    "latino", "dev",  "irc",  "star", "moon", "sun",  "blue", "red",  "quiz"};
const char* const kWords[] = {
    "welcome",   "to",      "the",  "official", "channel", "of",     "our",   "friendly",
    "community", "please",  "read", "rules",    "before",  "asking", "no",    "spam",
    "have",      "fun",     "and",  "be",       "nice",    "topic",  "today", "is",
    "music",     "games",   "news", "release",  "meeting", "at",     "8pm",   "UTC",
    "see",       "website", "for",  "more",     "info"};

// The answer to LIST: 321, the rows, 323.
std::string ListAnswer(int rows) {
    std::mt19937 random(1);
    auto pick = [&](auto& list) {
        return std::string(list[random() % (sizeof(list) / sizeof(list[0]))]);
    };
    std::string answer = ":irc.bench 321 me Channel :Users  Name\r\n";
    answer.reserve(std::size_t(rows) * 190);
    for (int i = 0; i < rows; ++i) {
        std::string name = "#" + pick(kSyllables);
        if (random() % 2)
            name += "-" + pick(kSyllables);
        name += std::to_string(i);
        // Most rooms are small, a few are crowded.
        const int members = 1 + int(std::pow(double(random() % 1000) / 1000.0, 6.0) * 900.0);
        const std::size_t topicLength = random() % 301;
        std::string topic;
        while (topic.size() < topicLength)
            topic += (topic.empty() ? "" : " ") + pick(kWords);
        topic.resize(topicLength);
        answer +=
            ":irc.bench 322 me " + name + " " + std::to_string(members) + " :" + topic + "\r\n";
    }
    answer += ":irc.bench 323 me :End of /LIST\r\n";
    return answer;
}

// A scripted server on its own thread, so its work is not the client's: it welcomes the client
// and answers every LIST with the prepared rows.
class ListingPeer {
public:
    explicit ListingPeer(std::string answer) : answer(std::move(answer)) {}
    ~ListingPeer() {
        stop = true;
        if (client >= 0)
            ::shutdown(client, SHUT_RDWR);
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        if (worker.joinable())
            worker.join();
    }

    int Listen() {
        const int port = bench::ListenOnLoopback(listener);
        if (port == 0)
            return 0;
        worker = std::thread([this] { Serve(); });
        return port;
    }

private:
    void Serve() {
        client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        std::string buffer;
        char chunk[4096];
        while (!stop) {
            const ssize_t got = ::read(client, chunk, sizeof(chunk));
            if (got <= 0)
                return;
            buffer.append(chunk, std::size_t(got));
            std::size_t end;
            while ((end = buffer.find("\r\n")) != std::string::npos) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (line.rfind("USER ", 0) == 0)
                    Send(":irc.bench 001 me :Welcome me!me@127.0.0.1\r\n"
                         ":irc.bench 005 me CHANTYPES=# SAFELIST :are supported\r\n"
                         ":irc.bench 376 me :End of MOTD\r\n");
                else if (line == "LIST")
                    Send(answer);
            }
        }
    }
    void Send(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::write(client, text.data() + sent, text.size() - sent);
            if (n <= 0)
                return;
            sent += std::size_t(n);
        }
    }

    std::string answer;
    int listener = -1;
    std::atomic<int> client{-1};
    std::atomic<bool> stop{false};
    std::thread worker;
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double RssMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;

    ListingPeer peer(ListAnswer(rows));
    const int port = peer.Listen();
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    CChatSettings settings;
    CCommandTable commands;
    auto view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
        return CMsChatPr::Create(owner, CControlOptions());
    });
    view->Prompter().SetScript([](CPrompt& prompt) {
        return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
    });
    if (!view->Create())
        return 1;
    view->resize(1000, 700);
    view->show();
    view->State().SetListRoomsAtLogon(false);
    view->State().SetOwnNickname("me");
    view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(port), "me",
                                     CVariant::String("me"), CVariant::String("me"), CVariant());
    if (!WaitUntil([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 10000)) {
        std::fprintf(stderr, "no log-on\n");
        return 1;
    }
    view->SelectTab(0);
    WaitUntil([] { return false; }, 300);
    CRoomListCtrl* list = view->RoomList();
    malloc_trim(0);
    const double rssBefore = RssMiB();

    // One listing through the command, timed until every row is listed and sorted.
    struct Round {
        qint64 elapsedMs = 0;
        double cpu = 0;
        qint64 longestMs = 0;
        double longestCpu = 0;
        bool complete = false;
    };
    auto listing = [&] {
        Round round;
        QTimer ticker;
        ticker.setInterval(5);
        QElapsedTimer sinceTick;
        // The wall-clock gap between ticks also counts time the machine gave to other
        // processes; the client thread's own CPU time between ticks does not.
        double cpuAtTick = ThreadCpuSeconds();
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            round.longestMs = std::max(round.longestMs, sinceTick.restart());
            const double now = ThreadCpuSeconds();
            round.longestCpu = std::max(round.longestCpu, now - cpuAtTick);
            cpuAtTick = now;
        });
        QElapsedTimer clock;
        const double cpuBefore = ThreadCpuSeconds();
        cpuAtTick = cpuBefore;
        clock.start();
        sinceTick.start();
        ticker.start();
        commands.Run(ID_LIST_ROOMS);
        round.complete = WaitUntil(
            [&] {
                return list->Model().TotalCount() == rows && list->Model().PendingCount() == 0 &&
                       list->RowCount() == rows;
            },
            120000);
        round.elapsedMs = clock.elapsed();
        round.cpu = ThreadCpuSeconds() - cpuBefore;
        return round;
    };
    const Round first = listing();
    const bool complete = first.complete;
    // Let the view lay out and paint the full list once, then measure what stays.
    WaitUntil([] { return false; }, 300);
    const double rssAfterRaw = RssMiB();
    malloc_trim(0);
    const double rssAfter = RssMiB();

    // What the user does next with the full list, each timed in client CPU as one pass of the
    // event loop: typing into the filter box and clicking a header.
    auto timed = [](const std::function<void()>& action) {
        const double start = ThreadCpuSeconds();
        action();
        QCoreApplication::processEvents();
        return static_cast<qint64>((ThreadCpuSeconds() - start) * 1000.0);
    };
    const qint64 filterWord =
        timed([&] { list->Model().SetFilter(CRoomListFilter(QStringLiteral("music"))); });
    const int filtered = list->RowCount();
    const qint64 filterNarrower =
        timed([&] { list->Model().SetFilter(CRoomListFilter(QStringLiteral("music >20"))); });
    const qint64 filterCleared = timed([&] { list->Model().SetFilter(CRoomListFilter()); });
    const qint64 sortMembers = timed([&] { list->Tree()->sortByColumn(1, Qt::DescendingOrder); });
    const qint64 sortName = timed([&] { list->Tree()->sortByColumn(0, Qt::AscendingOrder); });

    list->Tree()->sortByColumn(0, Qt::AscendingOrder);
    const Round refresh = listing();

    bool sorted = true;
    for (int r = 1; r < list->RowCount() && sorted; ++r)
        sorted = CRoomListModel::CompareCells(list->CellText(r - 1, 0), list->CellText(r, 0)) <= 0;

    std::printf("room list of %d rows (LIST, 322 rows, through the control and the shown view)\n",
                rows);
    auto print = [](const char* what, const Round& round) {
        std::printf("  %-13s listed and sorted after %5lld ms%s, client CPU %4.0f ms, longest "
                    "event-loop stall %4lld ms wall, %3.0f ms of client CPU\n",
                    what, static_cast<long long>(round.elapsedMs),
                    round.complete ? "" : " (incomplete)", round.cpu * 1000.0,
                    static_cast<long long>(round.longestMs), round.longestCpu * 1000.0);
    };
    print("first listing", first);
    print("refresh", refresh);
    std::printf("  targets: under 1500 ms of client CPU, no stall over 50 ms%s\n",
                sorted ? "" : "   (NOT sorted)");
    std::printf("  resident memory             %6.1f MiB before, %6.1f MiB after (%.1f MiB "
                "before returning freed memory)\n",
                rssBefore, rssAfter, rssAfterRaw);
    std::printf("  added by the listing        %6.1f MiB   (target at most 40 MiB)\n",
                rssAfter - rssBefore);
    std::printf("  filter \"music\" (%d rows)     %6lld ms, narrowed to \"music >20\" %lld ms, "
                "cleared %lld ms (client CPU)\n",
                filtered, static_cast<long long>(filterWord),
                static_cast<long long>(filterNarrower), static_cast<long long>(filterCleared));
    std::printf("  sort by members, then name  %6lld ms, %lld ms (client CPU)\n",
                static_cast<long long>(sortMembers), static_cast<long long>(sortName));
    view.reset();
    return complete && refresh.complete && sorted ? 0 : 1;
}
