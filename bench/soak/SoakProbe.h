#pragma once

#include <QtGlobal>

#include <functional>

// Watches the client while the event loop runs: the longest time between two runs of a 5 ms
// timer (wall time, and the client thread's own CPU time in between), resident memory of the
// client and of the translation server, and the client's CPU share.
class SoakProbe {
public:
    struct Minute {
        qint64 longestMs = 0;
        double longestCpuMs = 0;
        double rssMiB = 0;
        double serverRssMiB = 0;
        double cpuPercent = 0;
    };
    struct Totals {
        qint64 longestMs = 0;
        double longestCpuMs = 0;
        double firstRssMiB = 0;
        double lastRssMiB = 0;
    };

    explicit SoakProbe(qint64 serverPid) : serverPid(serverPid) {}

    // Runs the event loop for `seconds` and reports what it saw.
    Minute Run(int seconds);
    Totals TotalsSoFar() const { return totals; }

    // Runs the event loop until `done` or the time-out; false on time-out.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
    static double RssMiB(qint64 pid);

private:
    qint64 serverPid;
    Totals totals;
    bool first = true;
};
