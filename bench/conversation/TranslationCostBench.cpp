// What language detection and the translation cache cost and save in the incoming flow. A scripted
// IRC peer on loopback sends a burst of room lines to the real control and view; the room speaks
// Spanish and the user reads English, and the project's translation server runs as its own
// process (the real program on its phrase-table engine), so the CPU time of this process is the
// client's alone. Each burst runs with detection and the cache off (as before they existed) and
// on, on a realistic mixed room and on a worst case where every line is new and in the room
// language; the worst case also runs with each of the two alone. Prints, as the median of several
// rounds: client CPU per line, lines shown per second, the longest event-loop stall, translation
// calls made, and the cache's hit ratio; then each round's CPU per line against the same round's
// run without them, as the median and range over the rounds.
//
//   translation_cost_bench [lines] [rounds] [runs]
//
// runs picks the runs whose names contain it, or any of several parts separated by '|' ("all new"
// for the worst case alone, e.g. to profile it; "all new, before|all new, after" for its one
// pair); the comparisons are printed only for pairs that ran.
//
// Under callgrind each burst's instructions are dumped on their own, named after the run
// (instruction_counts.sh reads them): a count the machine's load does not move.

#include "ChatLogLines.h"
#include "support/ScriptedLineServer.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "settings/ChatSettings.h"
#include "translation/FunctionWords.h"
#include "translation/LanguageDetector.h"
#include "translation/Languages.h"
#include "translation/TranslationCache.h"
#include "translation/TranslationClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Result {
    double cpuMicrosPerLine = 0;
    // The share of it spent off the window thread: the translation workers, where detection and
    // the cache run, so their cost shows here apart from how the window's passes fell.
    double workerMicrosPerLine = 0;
    double WindowMicrosPerLine() const { return cpuMicrosPerLine - workerMicrosPerLine; }
    double linesPerSecond = 0;
    qint64 longestStallMs = 0;
    double calls = 0;
    double hitRatio = 0;
    bool complete = false;
};

double CpuSeconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The window thread's own: the bench drives the view on the main thread.
double WindowThreadCpuSeconds() {
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// The real translation server on free loopback ports, with a phrase table of its own.
class ServerProcess {
public:
    bool Start(const QString& program) {
        QFile table(dir.filePath("phrases.txt"));
        if (!table.open(QIODevice::WriteOnly))
            return false;
        table.write("es-en\thola\thello\nes-en\tmañana\ttomorrow\nes-en\tplaya\tbeach\n"
                    "es-en\tamigos\tfriends\nes-en\tgracias\tthanks\n");
        table.close();
        QFile config(dir.filePath("server.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(("[server]\nqueue_limit = 100000\n[engines]\ndefault = phrasetable\n"
                      "[phrasetable]\nfile = " +
                      table.fileName().toStdString() + "\n")
                         .c_str());
        config.close();
        process.start(program, {"--config", config.fileName(), "--port", "0", "--mapper-port", "0",
                                "--listen", "127.0.0.1"});
        if (!process.waitForStarted(5000))
            return false;
        QByteArray output;
        while (!output.contains("not served:") && process.waitForReadyRead(30000))
            output += process.readAllStandardOutput();
        const auto match = QRegularExpression("service on port (\\d+)").match(output);
        port = match.hasMatch() ? match.captured(1).toUShort() : 0;
        return port != 0;
    }
    ~ServerProcess() {
        process.terminate();
        process.waitForFinished(10000);
    }
    quint16 Port() const { return port; }

private:
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
};

// One view logged on to a fresh scripted peer, one room, one burst.
// What of the added work a run has on.
enum Added { kNothing = 0, kDetection = 1, kCache = 2, kBoth = 3 };

// name: what the burst's instruction counts are dumped as under callgrind; nullptr: not dumped.
Result Burst(const char* name, const std::vector<std::string>& lines, bool translated, int added,
             quint16 translationPort) {
    testsupport::ScriptedLineServer peer;
    if (!peer.listen())
        return {};
    peer.setResponder([&peer](const QByteArray& line) {
        if (line.startsWith("JOIN ")) {
            peer.send(":me!me@127.0.0.1 JOIN :#bench");
            peer.send(":irc.test.local 353 me = #bench :@me bob");
            peer.send(":irc.test.local 366 me #bench :End of NAMES list");
        } else if (line == "MODE #bench") {
            peer.send(":irc.test.local 324 me #bench +nt");
        }
    });
    CTranslationClient client;
    const std::string host = "127.0.0.1[" + std::to_string(translationPort) + "]";
    client.BindTranslationServer({[host](std::string& value) {
                                      value = host;
                                      return true;
                                  },
                                  {}});
    client.setCaching((added & kCache) != 0);
    std::atomic<int> calls = 0;
    CChatSettings settings;
    CCommandTable commands;
    auto view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
        CControlOptions options;
        options.floodBurst = 100000;
        return CMsChatPr::Create(owner, options);
    });
    view->Prompter().SetScript([](CPrompt& prompt) {
        return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
    });
    view->SetTranslation([&](std::int32_t direction, const std::string& text) {
        ++calls;
        return client.GetTranslation(direction, text);
    });
    if (!view->Create())
        return {};
    CSendReceive* conversation = &view->Chat().Conversation();
    if ((added & kDetection) == 0)
        conversation->SetDetector({});
    view->resize(640, 400);
    view->State().SetOwnNickname("me");
    view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "me",
                                     CVariant::String("me"), CVariant::String("me"), CVariant());
    peer.waitForLineMatching([](const QByteArray& line) { return line.startsWith("USER"); });
    peer.send(":irc.test.local 001 me :Welcome");
    peer.send(":irc.test.local 376 me :End of MOTD");
    testsupport::WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); });
    view->Chat().RoomTabs().EnterRoomByName("#bench", "");
    CChatRoom* room = view->State().RoomAt(view->State().LastTab());
    testsupport::WaitFor([&] { return room->memberList->RowCount() == 2; });
    if (translated) {
        room->roomLanguage = LanguageSpanish;
        room->inputLanguage = room->readLanguage = LanguageEnglish;
    }

    int received = 0;
    QObject::connect(view->Control(), &CMsChatPr::RoomMessageReceived, view.get(),
                     [&received] { ++received; });
    QByteArray burst;
    for (const std::string& line : lines)
        burst += ":bob!bob@127.0.0.1 PRIVMSG #bench :" + QByteArray::fromStdString(line) + "\r\n";

    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    const int count = int(lines.size());
    const double cpuBefore = ProcessCpuSeconds();
    const double windowBefore = WindowThreadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    // Under valgrind the ticks would count wall time, slowed many times, as instructions.
    if (!RUNNING_ON_VALGRIND)
        ticker.start();
    CALLGRIND_ZERO_STATS;
    peer.sendRaw(burst);
    Result result;
    result.complete = testsupport::WaitFor(
        [&] { return received == count && conversation->Queue().PendingCount() == 0; }, 600000);
    if (name)
        CALLGRIND_DUMP_STATS_AT(name);
    const qint64 elapsed = std::max<qint64>(1, clock.elapsed());
    ticker.stop();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double window = WindowThreadCpuSeconds() - windowBefore;
    result.cpuMicrosPerLine = cpu * 1e6 / double(count);
    result.workerMicrosPerLine = (cpu - window) * 1e6 / double(count);
    result.linesPerSecond = double(received) * 1000.0 / double(elapsed);
    result.longestStallMs = longest;
    result.calls = calls;
    const double asked = double(client.cache().Hits() + client.cache().Misses());
    result.hitRatio = asked > 0 ? double(client.cache().Hits()) / asked : 0;
    view.reset();
    return result;
}

// The added work alone, on one thread and without the rest of the flow: detecting each line (as
// an incoming line read in English is) and asking the cache for it, storing what it lacks.
double DetectAndCacheMicrosPerLine(const std::vector<std::string>& lines) {
    CTranslationCache cache;
    // CPU time, like the figure it is compared with, so a busy machine does not inflate it.
    const double cpuBefore = ProcessCpuSeconds();
    std::size_t sure = 0;
    for (const std::string& line : lines) {
        sure += CLanguageDetector::Detect(line, LanguageEnglish, LanguageSpanish).confident ? 1 : 0;
        if (!cache.Find(1, line))
            cache.Store(1, line, line);
    }
    const double micros = (ProcessCpuSeconds() - cpuBefore) * 1e6 / double(lines.size());
    return sure > lines.size() ? 0 : micros;
}

// The share of the lines the detector decides by their everyday words alone, without libcld2,
// as an incoming line of a Spanish room read in English is.
double DecidedByEverydayWords(const std::vector<std::string>& lines) {
    std::size_t decided = 0;
    for (const std::string& line : lines) {
        int count = 0;
        const std::string words = CLanguageDetector::Words(line, count);
        decided += count >= CLanguageDetector::kMinWords &&
                           CFunctionWords::Plainly(words, LanguageSpanish, LanguageEnglish)
                       ? 1
                       : 0;
    }
    return lines.empty() ? 0 : double(decided) / double(lines.size());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string Range(const std::vector<double>& values) {
    if (values.empty())
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f..%+.1f",
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

Result MedianOf(const std::vector<Result>& rounds) {
    const auto of = [&](auto field) {
        std::vector<double> values;
        for (const Result& r : rounds)
            values.push_back(double(r.*field));
        return Median(values);
    };
    Result median;
    median.cpuMicrosPerLine = of(&Result::cpuMicrosPerLine);
    median.workerMicrosPerLine = of(&Result::workerMicrosPerLine);
    median.linesPerSecond = of(&Result::linesPerSecond);
    median.longestStallMs = qint64(of(&Result::longestStallMs));
    median.calls = of(&Result::calls);
    median.hitRatio = of(&Result::hitRatio);
    median.complete =
        std::all_of(rounds.begin(), rounds.end(), [](const Result& r) { return r.complete; });
    return median;
}

void Print(const char* name, const Result& r) {
    std::printf("  %-36s %7.1f us CPU/line (workers %5.1f) %7.0f lines/s  stall %3lld ms  %6.0f "
                "calls  hits %5.1f %%%s\n",
                name, r.cpuMicrosPerLine, r.workerMicrosPerLine, r.linesPerSecond,
                static_cast<long long>(r.longestStallMs), r.calls, r.hitRatio * 100,
                r.complete ? "" : " (incomplete)");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const std::size_t count = argc > 1 ? std::size_t(std::max(1, std::atoi(argv[1]))) : 5000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    ServerProcess server;
    if (!server.Start(QStringLiteral(SERVER_EXECUTABLE))) {
        std::fprintf(stderr, "the translation server did not start\n");
        return 1;
    }
    const std::vector<std::string> mixed = chatlog::MixedRoom(count);
    const std::vector<std::string> allNew = chatlog::AllNew(count);
    struct Run {
        const char* name;
        const std::vector<std::string>* lines;
        bool translated;
        int added;
    };
    const Run runs[] = {
        {"untranslated room", &mixed, false, kNothing},
        {"mixed room, before (no detect/cache)", &mixed, true, kNothing},
        {"mixed room, after (detect + cache)", &mixed, true, kBoth},
        {"all new, before (no detect/cache)", &allNew, true, kNothing},
        {"all new, after (detect + cache)", &allNew, true, kBoth},
        {"all new, detection only", &allNew, true, kDetection},
        {"all new, cache only", &allNew, true, kCache},
    };
    const std::string only = argc > 3 ? argv[3] : "";
    const auto picked = [&](std::size_t i) {
        std::size_t at = 0;
        for (;;) {
            const std::size_t end = std::min(only.find('|', at), only.size());
            if (std::string_view(runs[i].name).find(only.substr(at, end - at)) !=
                std::string_view::npos)
                return true;
            if (end == only.size())
                return false;
            at = end + 1;
        }
    };
    // Once before the rounds, so that what a process does only once (loading the detector's
    // library and its tables, Qt's first paint) weighs on none of the runs.
    Burst(nullptr, chatlog::MixedRoom(std::min<std::size_t>(count, 500)), true, kBoth,
          server.Port());
    std::vector<std::vector<Result>> results(std::size(runs));
    // Rounds side by side, so a busy moment of the machine touches every run alike, and every
    // other round in the opposite order, so that no run always comes first.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < std::size(runs); ++step) {
            const std::size_t i = round % 2 == 0 ? step : std::size(runs) - 1 - step;
            if (picked(i))
                results[i].push_back(Burst(runs[i].name, *runs[i].lines, runs[i].translated,
                                           runs[i].added, server.Port()));
        }
    }
    std::printf("burst of %zu incoming lines (Spanish room read in English), median of %d rounds\n",
                count, rounds);
    bool complete = true;
    std::vector<Result> medians;
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        medians.push_back(MedianOf(results[i]));
        if (!picked(i))
            continue;
        Print(runs[i].name, medians.back());
        complete = complete && medians.back().complete;
    }
    // Each round's own after against before, so that a busy moment weighs on both sides alike.
    const struct {
        const char* name;
        std::size_t before;
        std::size_t after;
        const std::vector<std::string>* alone;
    } pairs[] = {{"mixed room", 1, 2, &mixed},
                 {"all new", 3, 4, &allNew},
                 {"all new, detection only", 3, 5, nullptr},
                 {"all new, cache only", 3, 6, nullptr}};
    for (const auto& pair : pairs) {
        if (!picked(pair.before) || !picked(pair.after))
            continue;
        std::vector<double> changes;
        std::vector<double> windowAdded;
        std::vector<double> workerAdded;
        for (int round = 0; round < rounds; ++round) {
            const Result& before = results[pair.before][std::size_t(round)];
            const Result& after = results[pair.after][std::size_t(round)];
            changes.push_back((after.cpuMicrosPerLine / before.cpuMicrosPerLine - 1) * 100);
            windowAdded.push_back(after.WindowMicrosPerLine() - before.WindowMicrosPerLine());
            workerAdded.push_back(after.workerMicrosPerLine - before.workerMicrosPerLine);
        }
        std::printf("  %s: client CPU per line against before %+.1f %% (median of the rounds, "
                    "%s %%)\n",
                    pair.name, Median(changes), Range(changes).c_str());
        std::printf("    added us/line: window thread %+.1f (%s), workers %+.1f (%s)\n",
                    Median(windowAdded), Range(windowAdded).c_str(), Median(workerAdded),
                    Range(workerAdded).c_str());
        if (!pair.alone)
            continue;
        const double before = medians[pair.before].cpuMicrosPerLine;
        const double added = DetectAndCacheMicrosPerLine(*pair.alone);
        std::printf("    detection + cache alone %.2f us/line, %.1f %% of the client CPU per line "
                    "before; %.1f %% of the lines decided without libcld2\n",
                    added, added / before * 100, DecidedByEverydayWords(*pair.alone) * 100);
    }
    std::printf("  targets: detection and cache add at most 5 %% CPU per line; longest stall "
                "under 50 ms\n");
    return complete ? 0 : 1;
}
