// Received-line throughput of the IRC engine: a burst of room messages and a room listing, as a
// server writes them, cut at LF and parsed. Prints lines per second for each stage.
//
//   control_bench [room message lines] [listing rows] [runs]
//
// Stages are rows of one table (stages()): add a row to measure another path over the same
// bursts, e.g. the whole engine fed from a loopback peer, reporting events as well as lines.

#include "control/irc/IrcParser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// What one stage reports for one burst.
struct StageResult {
    qint64 lines = 0;
    qint64 events = 0; // messages or events the stage produced (0 when it has none)
};

struct Stage {
    const char* name;
    std::function<StageResult(const QByteArray& burst)> run;
};

// `legacy` writes the accented letters in Windows-1252, as old clients do, so every line takes
// the fallback decoder.
QByteArray roomMessages(int count, bool legacy = false) {
    QByteArray burst;
    burst.reserve(count * 110);
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0)
            burst += "@time=2026-12-15T08:00:00.000Z;msgid=" + QByteArray::number(i) + ' ';
        burst +=
            ":user" + QByteArray::number(i % 50) + "!~user@host-" + QByteArray::number(i % 50) +
            ".example.net PRIVMSG #room :message number " + QByteArray::number(i) +
            " with a few words of text, " +
            (legacy ? QByteArray("caf\xE9 and \x80") : QByteArray("caf\xC3\xA9 and \xE2\x82\xAC")) +
            "\r\n";
    }
    return burst;
}

QByteArray listingRows(int count) {
    QByteArray burst;
    burst.reserve(count * 90);
    burst += ":irc.test.local 321 alice Channel :Users  Name\r\n";
    for (int i = 0; i < count; ++i) {
        burst += ":irc.test.local 322 alice #room" + QByteArray::number(i) + ' ' +
                 QByteArray::number(i % 200) + " :[+nt] Topic of room " + QByteArray::number(i) +
                 " for people who talk\r\n";
    }
    burst += ":irc.test.local 323 alice :End of /LIST\r\n";
    return burst;
}

// Cuts a burst at LF the way the connection does and parses every line.
StageResult parseBurst(const QByteArray& burst) {
    StageResult result;
    const QByteArrayView view(burst);
    qsizetype start = 0;
    while (start < view.size()) {
        qsizetype end = view.indexOf('\n', start);
        if (end < 0)
            end = view.size();
        const auto message = ParseIrcLine(view.sliced(start, end - start));
        ++result.lines;
        if (message)
            ++result.events;
        start = end + 1;
    }
    return result;
}

std::vector<Stage> stages() {
    return {
        {"parser", parseBurst},
        // The engine path (connection, dispatch, events) belongs here as another row.
    };
}

void measure(const Stage& stage, const char* burstName, const QByteArray& burst, int runs) {
    std::vector<double> seconds;
    StageResult result;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        result = stage.run(burst);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    const double best = seconds.front();
    const double median = seconds[seconds.size() / 2];
    std::printf("%-8s %-14s %8lld lines  best %8.1f ms  %10.0f lines/s  median %10.0f lines/s",
                stage.name, burstName, static_cast<long long>(result.lines), best * 1e3,
                double(result.lines) / best, double(result.lines) / median);
    if (result.events > 0)
        std::printf("  %10.0f events/s", double(result.events) / best);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int messages = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int rows = argc > 2 ? std::max(1, atoi(argv[2])) : 50000;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    const QByteArray messageBurst = roomMessages(messages);
    const QByteArray legacyBurst = roomMessages(messages, true);
    const QByteArray listingBurst = listingRows(rows);
    std::printf("target: at least 500000 lines/s parsed and dispatched\n");
    for (const Stage& stage : stages()) {
        measure(stage, "room-messages", messageBurst, runs);
        measure(stage, "legacy-text", legacyBurst, runs);
        measure(stage, "room-listing", listingBurst, runs);
    }
    return 0;
}
