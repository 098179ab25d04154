// Prints how much the translation server adds to its engine's own time, how many calls per
// second it answers with 1, 4 and 16 clients, and what keeping the Apertium pipeline running
// saves over starting it for every call.
#include "server/ApertiumEngine.h"
#include "server/ApertiumFormat.h"
#include "server/PhraseTableEngine.h"
#include "server/ServerLog.h"
#include "server/ServerThread.h"
#include "translation/TranslationClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The three texts grow in length; latency prints one row per text, keyed by its byte count, and
// each throughput client cycles through them in turn.
const std::vector<std::string> texts = {
    "Hello, my friend.",
    "The weather is nice today, do you want to go to the beach with me?",
    "I have been reading a very interesting book about the history of the city where I live.",
};

// Milliseconds as a fraction, on the steady clock so that changes to the wall clock do not skew
// the times.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the vector by value so the caller's order is kept; for an even count it returns the upper
// middle value, e.g. four sorted times give values[2]. It needs at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<CTranslationClient> makeClient(uint16_t mapperPort) {
    rpc::RpcOptions options;
    options.endpointMapperPort = mapperPort;
    auto client = std::make_unique<CTranslationClient>(options);
    client->BindTranslationServer({[](std::string& host) {
                                       host = "127.0.0.1";
                                       return true;
                                   },
                                   [](const std::string&) { return true; }});
    return client;
}

// Registers the engine under {0}, the same 0 that every call in this benchmark passes, with a
// queue limit of 4096; on failure it prints the error and returns null, and main then exits with
// 1.
std::unique_ptr<ServerThread> startServer(std::shared_ptr<TranslationEngine> engine) {
    auto engines = std::make_shared<EngineSet>();
    engines->use(std::move(engine), {0});
    ServerConfig config = loopbackConfig();
    config.queueLimit = 4096;
    auto server = std::make_unique<ServerThread>(config, engines);
    std::string error;
    if (!server->begin(error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return nullptr;
    }
    return server;
}

// Median per-call time through the server and of the same engine called directly, text by
// text, the two interleaved so that both see the same machine load.
void latency(ApertiumEngine& direct, uint16_t mapperPort, int rounds) {
    std::printf("\nLatency per call, en-es on Apertium (median of %d calls)\n", rounds);
    std::printf("%-12s %12s %12s %10s\n", "text bytes", "engine ms", "server ms", "added");
    auto client = makeClient(mapperPort);
    for (const std::string& text : texts) {
        std::vector<double> engineTimes, serverTimes;
        for (int i = 0; i < rounds; ++i) {
            auto start = Clock::now();
            direct.translate(0, text);
            engineTimes.push_back(msSince(start));
            start = Clock::now();
            client->GetTranslation(0, text);
            serverTimes.push_back(msSince(start));
        }
        const double engine = median(engineTimes), server = median(serverTimes);
        // The added column is the server's median minus the engine's, as a share of the engine's:
        // a 2.0 ms engine and a 2.3 ms server print 15.0%.
        std::printf("%-12zu %12.3f %12.3f %9.1f%%\n", text.size(), engine, server,
                    100.0 * (server - engine) / engine);
    }
}

void throughput(const char* label, uint16_t mapperPort, double seconds) {
    std::printf("\nCalls per second, %s\n%-8s %12s %14s\n", label, "clients", "calls/s",
                "median ms");
    for (int clients : {1, 4, 16}) {
        // stop is atomic because this thread sets it while every client thread reads it between
        // calls.
        std::atomic<bool> stop = false;
        // One time list per client thread, indexed by c, so threads record without a lock; the
        // lists are merged only after all threads have joined.
        std::vector<std::vector<double>> times{size_t(clients)};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                auto client = makeClient(mapperPort);
                // A call that finishes after stop is set still counts, so the rate is the calls
                // recorded divided by the nominal seconds.
                for (size_t i = 0; !stop; ++i) {
                    const auto start = Clock::now();
                    client->GetTranslation(0, texts[i % texts.size()]);
                    times[size_t(c)].push_back(msSince(start));
                }
            });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        for (auto& thread : threads)
            thread.join();
        std::vector<double> all;
        for (const auto& list : times)
            all.insert(all.end(), list.begin(), list.end());
        // For example, 9000 calls over 3 seconds print 3000 calls/s.
        std::printf("%-8d %12.0f %14.3f\n", clients, double(all.size()) / seconds, median(all));
    }
}

void persistentVersusPerCall(ApertiumEngine& direct, int rounds) {
    const std::string text = "Hello, my friend.";
    std::vector<double> perCall, persistent;
    for (int i = 0; i < rounds; ++i) {
        // A fresh process each round; closing its input lets apertium see the end of the text and
        // exit, and the wait allows up to 60 s.
        QProcess apertium;
        const auto start = Clock::now();
        apertium.start("apertium", {"-u", "eng-spa"});
        apertium.write(text.c_str());
        apertium.closeWriteChannel();
        apertium.waitForFinished(60000);
        perCall.push_back(msSince(start));
    }
    // The persistent pipeline gets 20 times as many calls, as each is much shorter: 5 rounds give
    // 100 calls.
    for (int i = 0; i < rounds * 20; ++i) {
        const auto start = Clock::now();
        direct.translate(0, text);
        persistent.push_back(msSince(start));
    }
    const double started = median(perCall), kept = median(persistent);
    std::printf("\nShort sentence, en-es: Apertium started per call %.1f ms, persistent pipeline "
                "%.3f ms: %.0f times faster\n",
                started, kept, started / kept);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Silences the server's info-level logging so it does not mix with the printed tables.
    QLoggingCategory::setFilterRules("parlevox.server.info=false");
    // Seconds per client count, 3 by default; a non-numeric argument gives 0.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    std::string error;
    std::shared_ptr<TranslationEngine> table(PhraseTableEngine::parse(
        "en-es\tHello\tHola\nen-es\tmy friend\tmi amigo\nen-es\tthe weather\tel tiempo\n", error));
    auto tableServer = startServer(table);
    if (!tableServer)
        return 1;
    throughput("en-es on the phrase table (the server's own capacity)", tableServer->mapperPort,
               seconds);
    // The table server is stopped before the Apertium server is started.
    tableServer.reset();

    // Without the eng-spa mode file only the phrase-table figures are printed, and the program
    // still exits 0.
    if (!QFile::exists("/usr/share/apertium/modes/eng-spa.mode")) {
        std::printf("\nApertium not installed: engine figures skipped\n");
        return 0;
    }
    // served belongs to the server and is also timed directly in latency; direct is used only for
    // the per-call comparison. Both are warmed up before any timing.
    auto served = std::make_shared<ApertiumEngine>();
    ApertiumEngine direct;
    served->warmUp(0);
    direct.warmUp(0);
    auto apertiumServer = startServer(served);
    if (!apertiumServer)
        return 1;
    // The engine's own time is taken on the very pipeline the server uses, between its calls.
    latency(*served, apertiumServer->mapperPort, 300);
    throughput("en-es on Apertium (one pipeline per direction)", apertiumServer->mapperPort,
               seconds);
    apertiumServer.reset();
    // Runs after the Apertium server has been stopped.
    persistentVersusPerCall(direct, 5);
    return 0;
}
