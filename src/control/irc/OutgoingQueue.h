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
// Room operations (JOIN, MODE, TOPIC, KICK, INVITE) have a bucket of their own: a burst of ten,
// then two a second. With the text bucket that stays under the three commands a second ngIRCd
// handles without delay; InspIRCd's default class (a burst of ten, then one a second) only
// delays what goes beyond, it disconnects no one. So entering a room never waits behind a long
// paste, nor for long behind other rooms. JOINs waiting together go out as one "JOIN a,b,c"
// line, up to the server's target limit for JOIN. A JOIN queued while a PART waits keeps its
// place behind it, so leaving and re-entering stay in order.
//
// Pure and timer-free: the owner calls takeReady() after enqueue() and whenever
// msUntilNext() has passed, and writes what it gets.
class OutgoingQueue {
public:
    enum class Lane { Normal, Immediate, Background, Room };
    struct Config {
        int burst = 5;
        qint64 intervalMs = 2000;
    };
    // The room bucket: at least this burst, a token back at least this often.
    static constexpr int roomBurst = 10;
    static constexpr qint64 roomIntervalMs = 500;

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
    qsizetype size() const {
        return static_cast<qsizetype>(queued.size() + background.size() + roomOps.size());
    }
    bool isEmpty() const {
        return queued.empty() && background.empty() && immediate.empty() && roomOps.empty();
    }
    // Drops everything waiting and refills the bucket (on disconnect).
    void clear();
    // How many rooms one JOIN line may name (TARGMAX or MAXTARGETS); below 2 nothing merges,
    // -1 is no limit but the line length.
    void setJoinTargets(int limit) { joinTargets = limit; }
    const Config& config() const { return cfg; }

private:
    struct Bucket {
        int burst = 1;
        qint64 intervalMs = 0;
        mutable int tokens = 1;
        mutable qint64 lastRefillMs = 0;
        void refill(qint64 now) const;
        bool ready(qint64 now) const;
        qint64 msUntilToken(qint64 now) const;
        void take();
        void reset(qint64 now);
    };
    static bool bypasses(const QByteArray& line);
    bool isRoomOperation(const QByteArray& line) const;
    QByteArray takeRoomLine();

    const IrcClock& clock;
    Config cfg;
    Bucket text;
    Bucket rooms;
    int joinTargets = 1;
    std::deque<QByteArray> queued;
    std::deque<QByteArray> immediate;
    std::deque<QByteArray> background;
    std::deque<QByteArray> roomOps;
};
