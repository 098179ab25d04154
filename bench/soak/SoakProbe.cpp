/*
 * Measures the client while Run keeps a real event loop going for a set time. A 5 ms timer notes
 * the longest wall gap between its runs, and the calling thread's CPU time in that gap. Afterwards
 * Run reads the process's CPU share and the resident memory of both processes, folds the figures
 * into the running totals, and keeps the first minute's memory. WaitUntil instead runs
 * processEvents in short slices until a condition holds.
 */
#include "SoakProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

// Reads VmRSS, given in KiB, from /proc/<pid>/status, or from this process's own status when pid
// is 0 or less. It gives 0 when there is no such line or file.
double SoakProbe::RssMiB(qint64 pid) {
    std::ifstream status(pid > 0 ? "/proc/" + std::to_string(pid) + "/status"
                                 : std::string("/proc/self/status"));
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        // Each token read is the first word of a line; the rest of that line is skipped.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

bool SoakProbe::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before the first pass, so one that already holds returns true at
    // once.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

SoakProbe::Minute SoakProbe::Run(int seconds) {
    Minute minute;
    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer sinceTick;
    double cpuAtTick = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart() returns the milliseconds since the previous tick and starts the next gap.
        minute.longestMs = std::max(minute.longestMs, sinceTick.restart());
        const double now = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        minute.longestCpuMs = std::max(minute.longestCpuMs, (now - cpuAtTick) * 1000.0);
        cpuAtTick = now;
    });
    const double processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    // The loop itself, not processEvents() in a loop: passes are what the user would get.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();
    // The process's CPU includes the peer's threads; they are small next to the client.
    minute.cpuPercent = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu) * 100000.0 /
                        double(std::max<qint64>(1, clock.elapsed()));
    minute.rssMiB = RssMiB(0);
    minute.serverRssMiB = RssMiB(serverPid);
    totals.longestMs = std::max(totals.longestMs, minute.longestMs);
    totals.longestCpuMs = std::max(totals.longestCpuMs, minute.longestCpuMs);
    if (first)
        totals.firstRssMiB = minute.rssMiB;
    first = false;
    totals.lastRssMiB = minute.rssMiB;
    return minute;
}
