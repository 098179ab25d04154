#pragma once

#include <QByteArray>
#include <QList>

#include <deque>

// Milliseconds on a monotonic clock; injected so tests can step time.
class IrcClock {
public:
    virtual ~IrcClock() = default;
    virtual qint64 nowMs() const = 0;
};

// The real monotonic clock.
class SteadyIrcClock final : public IrcClock {
public:
    qint64 nowMs() const override;
};

// A token bucket in front of the socket, so bursts (away notices to many rooms, long pastes)
// never get the user disconnected for flooding. The bucket starts full with `burst` tokens; each
// line costs one; a token comes back every `intervalMs`. PONG and QUIT skip the queue, as does
// anything sent with Lane::Immediate (registration, CAP, AUTHENTICATE). Lane::Background lines
// (automatic answers such as CTCP replies) take a token only when no Normal line waits, so they
// never hold up what the user sends.
//
// Pure and timer-free: the owner calls takeReady() after enqueue() and whenever
// msUntilNext() has passed, and writes what it gets.
class OutgoingQueue {
public:
    enum class Lane { Normal, Immediate, Background };
    struct Config {
        int burst = 5;
        qint64 intervalMs = 2000;
    };

    explicit OutgoingQueue(const IrcClock& clock);
    OutgoingQueue(const IrcClock& clock, Config config);

    // Queues a built line (without CR LF). PONG and QUIT lines go to the immediate lane.
    void enqueue(const QByteArray& line, Lane lane = Lane::Normal);
    // Lines that may be written now, in order: immediate ones first, then as many queued lines
    // as there are tokens.
    QList<QByteArray> takeReady();
    // Milliseconds until takeReady() can give another queued line: 0 when one is ready now,
    // -1 when nothing is waiting.
    qint64 msUntilNext() const;
    // Lines waiting for a token.
    qsizetype size() const { return static_cast<qsizetype>(queued.size() + background.size()); }
    bool isEmpty() const { return queued.empty() && background.empty() && immediate.empty(); }
    // Drops everything waiting and refills the bucket (on disconnect).
    void clear();
    const Config& config() const { return cfg; }

private:
    void refill() const;
    static bool bypasses(const QByteArray& line);

    const IrcClock& clock;
    Config cfg;
    mutable int tokens;
    mutable qint64 lastRefillMs;
    std::deque<QByteArray> queued;
    std::deque<QByteArray> immediate;
    std::deque<QByteArray> background;
};
