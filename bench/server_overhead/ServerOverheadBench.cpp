// Prints what the translation server adds to the Apertium engine's own time for chat texts of
// one to three words: each text is translated through the server (DCE/RPC over TCP on
// loopback, a real client, the server on a thread of its own) and by the engine called
// directly on the very pipeline the server uses, the two interleaved call by call so that both
// see the same machine load. Figures per text and over all texts: the median wall time of a
// call, the server's addition as a share of the engine's time, and the CPU time this process
// spends per call (client, server and the engine's pipe handling; the Apertium stages are
// other processes and count in neither) with its context switches (this process's threads going
// to sleep and being put aside, a count that the machine's load hardly moves). Last, the same calls
// through a server whose engine answers at once: the floor that the transport and the server's own
// steps set.
//
//   server_overhead_bench [calls per text, default 1000] [direction, default 0 (en-es)]
#include "server/ApertiumEngine.h"
#include "server/EngineSet.h"
#include "server/PhraseTableEngine.h"
#include "server/ServerThread.h"
#include "translation/TranslationClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kTexts = {
    "Hello", "Thanks", "Good morning", "See you", "How are you", "I am home",
};

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double cpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed().toStdString();
}

long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
    long switches = 0;
    double perCall(long count) const { return wall.empty() ? 0 : double(count) / wall.size(); }
};

// One call, timed on the wall clock and on this process's CPU clock.
template <class Call> void timeCall(Times& times, Call&& call) {
    const long switches = contextSwitches();
    const double cpu = cpuMicros();
    const auto start = Clock::now();
    call();
    times.wall.push_back(microsSince(start));
    times.cpu.push_back(cpuMicros() - cpu);
    times.switches += contextSwitches() - switches;
}

void printRow(const std::string& label, const Times& engine, const Times& server) {
    const double e = median(engine.wall), s = median(server.wall);
    std::printf("%-14s %11.1f %11.1f %8.1f%% %11.1f %11.1f %6.2f %6.2f\n", label.c_str(), e, s,
                100.0 * (s - e) / e, median(engine.cpu), median(server.cpu),
                engine.perCall(engine.switches), server.perCall(server.switches));
}

std::unique_ptr<ServerThread> startServer(std::shared_ptr<TranslationEngine> engine,
                                          int32_t direction) {
    auto engines = std::make_shared<EngineSet>();
    engines->use(std::move(engine), {direction});
    auto server = std::make_unique<ServerThread>(loopbackConfig(), engines);
    std::string error;
    if (!server->begin(error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return nullptr;
    }
    return server;
}

std::unique_ptr<CTranslationClient> makeClient(uint16_t mapperPort) {
    rpc::RpcOptions options;
    options.endpointMapperPort = mapperPort;
    auto client = std::make_unique<CTranslationClient>(options);
    // Every call must reach the server: a repeated text would otherwise come from the client's
    // cache.
    client->setCaching(false);
    client->BindTranslationServer({[](std::string& host) {
                                       host = "127.0.0.1";
                                       return true;
                                   },
                                   [](const std::string&) { return true; }});
    return client;
}

// The same calls through a server whose engine answers at once from a phrase table: what the
// transport and the server's own steps cost without any engine time.
void printFloor(int calls, int32_t direction) {
    std::string error;
    std::shared_ptr<TranslationEngine> table(
        PhraseTableEngine::parse("en-es\tHello\tHola\n", error));
    auto server = table ? startServer(table, direction) : nullptr;
    if (!server)
        return;
    auto client = makeClient(server->mapperPort);
    client->GetTranslation(direction, kTexts.front());
    Times times;
    for (int i = 0; i < calls; ++i)
        for (const std::string& text : kTexts)
            timeCall(times, [&] { client->GetTranslation(direction, text); });
    std::printf("server on an engine that answers at once (phrase table): %.1f us, cpu %.1f us, "
                "%.2f context switches\n",
                median(times.wall), median(times.cpu), times.perCall(times.switches));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("parlevox.server.info=false"));
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int32_t direction = argc > 2 ? std::atoi(argv[2]) : 0;

    auto engine = std::make_shared<ApertiumEngine>();
    if (!engine->serves(direction)) {
        std::printf("Apertium does not serve direction %d here: nothing to measure\n", direction);
        return 1;
    }
    engine->warmUp(direction);
    auto server = startServer(engine, direction);
    if (!server)
        return 1;
    auto client = makeClient(server->mapperPort);
    // The first calls bind the client and fill the caches on both sides.
    for (const std::string& text : kTexts) {
        client->GetTranslation(direction, text);
        engine->translate(direction, text);
    }

    std::printf("Server over engine, direction %d on Apertium, %d calls per text, median us\n",
                direction, calls);
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::printf("%-14s %11s %11s %9s %11s %11s %6s %6s\n", "text", "engine", "server", "added",
                "engine cpu", "server cpu", "e csw", "s csw");
    Times allEngine, allServer;
    for (const std::string& text : kTexts) {
        Times engineTimes, serverTimes;
        for (int i = 0; i < calls; ++i) {
            timeCall(engineTimes, [&] { engine->translate(direction, text); });
            timeCall(serverTimes, [&] { client->GetTranslation(direction, text); });
        }
        printRow(text, engineTimes, serverTimes);
        for (auto [from, to] : {std::pair{&engineTimes, &allEngine}, {&serverTimes, &allServer}}) {
            to->wall.insert(to->wall.end(), from->wall.begin(), from->wall.end());
            to->cpu.insert(to->cpu.end(), from->cpu.begin(), from->cpu.end());
            to->switches += from->switches;
        }
    }
    printRow("all texts", allEngine, allServer);
    printFloor(calls, direction);
    std::printf("load average after: %s\n", loadAverage().c_str());
    return 0;
}
