// Appends formatted message lines to one conversation pane with trimming active and prints the
// rate and the memory of the process as the pane fills and then stays full.
//
//   display_bench [lines] [wrap mode 0..2] [lines between event-loop passes]

#include "display/History.h"
#include "display/LineFormat.h"
#include "settings/ChatSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Resident and peak resident set size in KiB, from the kernel's view of this process.
struct Memory {
    // Both stay zero when the status file cannot be opened or lacks the field, so the report then
    // prints 0.0 MiB.
    long rssKiB = 0;
    long peakKiB = 0;
};

Memory ReadMemory() {
    Memory memory;
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    // For "VmRSS:\t  123456 kB", mid(6) drops the tag, trimmed drops the tab and spaces, and the
    // first space-separated token "123456" is read, without the unit.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            memory.rssKiB = line.mid(6).trimmed().split(' ').front().toLong();
        else if (line.startsWith("VmHWM:"))
            memory.peakKiB = line.mid(6).trimmed().split(' ').front().toLong();
    }
    return memory;
}

// CPU seconds this process has used; on a machine shared with other work the rate per CPU
// second says more than the rate per wall-clock second.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed; the microsecond sum may pass a million, and dividing it by
    // 1e6 still carries it into seconds.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Builds 64 texts of 4 to 15 words, each ending in a space; text 1 takes words 7, 10, 13, 2 and 5:
// "conversation and today room why ".
std::vector<std::string> MakeTexts() {
    const char* words[] = {"hello", "translation", "room",         "server", "bonjour",
                           "why",   "the",         "conversation", "is",     "long",
                           "and",   "wraps",       "nicely",       "today"};
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) {
        std::string text;
        for (int w = 0; w < 4 + i % 12; ++w)
            text += std::string(words[(i * 7 + w * 3) % 14]) + " ";
        texts.push_back(text);
    }
    return texts;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    // The mode is not clamped; a value matching none of the three constants leaves all three
    // layout flags false.
    const int wrapMode = argc > 2 ? std::atoi(argv[2]) : kWrapRight;
    const int eventEvery = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;

    CChatSettings settings;
    settings.format.sameLine = wrapMode == kWrapSameLine;
    settings.format.wrapRight = wrapMode == kWrapRight;
    settings.format.wrapBelow = wrapMode == kWrapBelow;
    settings.format.showTime = 1;
    CHistory pane(settings);
    pane.resize(650, 300);
    // The pane is shown and the events are processed before measuring, so its first layout and
    // paint cost nothing to the timed loop.
    pane.show();
    app.processEvents();

    const std::vector<std::string> texts = MakeTexts();
    // The list of eight message types repeats every eight lines; type 32 also gets "JustMe" as the
    // last argument.
    const int types[] = {0, 0, 0, 128, 32, 64, 2048, 1};
    const Memory start = ReadMemory();
    std::printf("display_bench: %d lines, wrap mode %d, event loop every %d lines\n", lines,
                wrapMode, eventEvery);
    std::printf("%10s %10s %12s %14s %10s %10s %10s\n", "lines", "chars", "lines/s", "lines/CPU-s",
                "RSS MiB", "peak MiB", "ms");

    const double cpuStart = CpuSeconds();
    double phaseCpu = cpuStart;
    QElapsedTimer total;
    QElapsedTimer phase;
    total.start();
    phase.start();
    int phaseStart = 0;
    // Reports ten times, every 10000 lines for 100000; below ten lines every line reports.
    const int report = std::max(1, lines / 10);
    for (int i = 0; i < lines; ++i) {
        const int type = types[i % 8];
        // Senders cycle through 13 names and the texts through 64; 13 and 64 have no common
        // factor, so a sender and text pair repeats only every 832 lines.
        pane.AddMessageLine("Sender" + std::to_string(i % 13), type, texts[size_t(i % 64)],
                            type == 32 ? "JustMe" : "");
        // Deferred layout and painting run only in these passes, so a larger value batches more
        // appends into each pass.
        if ((i + 1) % eventEvery == 0)
            app.processEvents();
        if ((i + 1) % report == 0 || i + 1 == lines) {
            // The rates cover only this phase: lines since the last report, divided by the phase's
            // wall milliseconds (at least 1) and by its CPU seconds (at least 1e-6).
            const qint64 ms = std::max<qint64>(1, phase.elapsed());
            const Memory now = ReadMemory();
            const double cpu = CpuSeconds();
            std::printf("%10d %10d %12.0f %14.0f %10.1f %10.1f %10lld\n", i + 1, pane.TextLength(),
                        (i + 1 - phaseStart) * 1000.0 / double(ms),
                        (i + 1 - phaseStart) / std::max(1e-6, cpu - phaseCpu), now.rssKiB / 1024.0,
                        now.peakKiB / 1024.0, static_cast<long long>(ms));
            phaseCpu = cpu;
            phase.restart();
            phaseStart = i + 1;
        }
    }
    const qint64 ms = std::max<qint64>(1, total.elapsed());
    const Memory end = ReadMemory();
    std::printf("total: %.0f lines/s over %lld ms, %.0f lines per CPU second (target >= 20000); "
                "RSS %.1f MiB at start, %.1f MiB at end, peak %.1f MiB\n",
                lines * 1000.0 / double(ms), static_cast<long long>(ms),
                lines / std::max(1e-6, CpuSeconds() - cpuStart), start.rssKiB / 1024.0,
                end.rssKiB / 1024.0, end.peakKiB / 1024.0);
    return 0;
}
