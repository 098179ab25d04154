#include "OutgoingQueue.h"

#include <QElapsedTimer>

#include <algorithm>

qint64 SteadyIrcClock::nowMs() const {
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

OutgoingQueue::OutgoingQueue(const IrcClock& clock) : OutgoingQueue(clock, Config{}) {}

OutgoingQueue::OutgoingQueue(const IrcClock& clock, Config config)
    : clock(clock), cfg(config), tokens(0), lastRefillMs(clock.nowMs()) {
    cfg.burst = std::max(1, cfg.burst);
    tokens = cfg.burst;
}

bool OutgoingQueue::bypasses(const QByteArray& line) {
    QByteArrayView rest(line);
    if (rest.startsWith('@')) {
        const qsizetype space = rest.indexOf(' ');
        rest = space < 0 ? QByteArrayView() : rest.sliced(space + 1);
    }
    for (const char* verb : {"PONG", "QUIT"}) {
        if (rest.startsWith(verb) && (rest.size() == 4 || rest[4] == ' '))
            return true;
    }
    return false;
}

void OutgoingQueue::enqueue(const QByteArray& line, Lane lane) {
    if (lane == Lane::Immediate || bypasses(line))
        immediate.push_back(line);
    else if (lane == Lane::Background)
        background.push_back(line);
    else
        queued.push_back(line);
}

void OutgoingQueue::refill() const {
    const qint64 now = clock.nowMs();
    if (tokens >= cfg.burst || now < lastRefillMs) {
        // A full bucket gains nothing; the interval counts from the first token spent.
        lastRefillMs = now;
        return;
    }
    const qint64 gained = (now - lastRefillMs) / cfg.intervalMs;
    if (gained <= 0)
        return;
    tokens = static_cast<int>(std::min<qint64>(cfg.burst, tokens + gained));
    lastRefillMs = tokens >= cfg.burst ? now : lastRefillMs + gained * cfg.intervalMs;
}

QList<QByteArray> OutgoingQueue::takeReady() {
    QList<QByteArray> out;
    while (!immediate.empty()) {
        out.append(std::move(immediate.front()));
        immediate.pop_front();
    }
    const bool unlimited = cfg.intervalMs <= 0;
    if (!unlimited)
        refill();
    for (std::deque<QByteArray>* lane : {&queued, &background}) {
        while (!lane->empty() && (unlimited || tokens > 0)) {
            out.append(std::move(lane->front()));
            lane->pop_front();
            if (!unlimited)
                --tokens;
        }
    }
    return out;
}

qint64 OutgoingQueue::msUntilNext() const {
    if (!immediate.empty())
        return 0;
    if (queued.empty() && background.empty())
        return -1;
    if (cfg.intervalMs <= 0)
        return 0;
    refill();
    if (tokens > 0)
        return 0;
    return std::max<qint64>(0, cfg.intervalMs - (clock.nowMs() - lastRefillMs));
}

void OutgoingQueue::clear() {
    queued.clear();
    background.clear();
    immediate.clear();
    tokens = cfg.burst;
    lastRefillMs = clock.nowMs();
}
