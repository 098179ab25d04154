/*
 * Holds outgoing lines in four lanes and paces them with two token buckets. Immediate lines, and
 * any PONG or QUIT, go out at once; room operations draw on the rooms bucket; normal and then
 * background lines share the text bucket. takeReady drains what the buckets allow, and msUntilNext
 * tells how long until the next line may go. Consecutive plain JOIN lines in the room lane are
 * merged into one when the target limit and the 510-byte line size allow. All times come from the
 * IrcClock given at construction.
 */
#include "OutgoingQueue.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

constexpr qsizetype kMaxLineBytes = 510; // the 512 of a line, CR LF not counted

// The command word of a built line, after any tags.
QByteArrayView Verb(const QByteArray& line) {
    // A line starting with '@' carries tags, which are skipped up to the first space; a tags-only
    // line gives an empty verb.
    QByteArrayView rest(line);
    if (rest.startsWith('@')) {
        const qsizetype space = rest.indexOf(' ');
        rest = space < 0 ? QByteArrayView() : rest.sliced(space + 1);
    }
    const qsizetype space = rest.indexOf(' ');
    return space < 0 ? rest : rest.first(space);
}

// The rooms and keys of a plain "JOIN rooms [keys]" line; false for anything else (tags, "JOIN
// 0", more parameters), which then travels as it is.
struct JoinList {
    QList<QByteArray> rooms;
    QList<QByteArray> keys;
};

// Rejects more keys than rooms and any empty room name, such as 'JOIN #a,,#b' or 'JOIN #a k1,k2'.
bool ParseJoin(const QByteArray& line, JoinList& out) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() < 2 || words.size() > 3 || words[0] != "JOIN" || words[1] == "0")
        return false;
    out.rooms = words[1].split(',');
    out.keys = words.size() == 3 ? words[2].split(',') : QList<QByteArray>();
    return out.keys.size() <= out.rooms.size() && !out.rooms.contains(QByteArray());
}

// Keyed rooms first, since keys pair with rooms by position.
QByteArray JoinLine(const JoinList& keyed, const QList<QByteArray>& plain) {
    // Room #b with key k plus plain room #a give 'JOIN #b,#a k'.
    QByteArray line = "JOIN " + (keyed.rooms + plain).join(',');
    if (!keyed.keys.isEmpty())
        line += ' ' + keyed.keys.join(',');
    return line;
}

} // namespace

qint64 SteadyIrcClock::nowMs() const {
    // Started on the first call, so times count from then and never go back.
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

void OutgoingQueue::Bucket::refill(qint64 now) const {
    // A clock that went backwards also just resets the reference time.
    if (tokens >= burst || now < lastRefillMs) {
        // A full bucket gains nothing; the interval counts from the first token spent.
        lastRefillMs = now;
        return;
    }
    // Only whole intervals count: with interval 2000, last refill at 0 and now 5000, 2 tokens are
    // gained.
    const qint64 gained = (now - lastRefillMs) / intervalMs;
    if (gained <= 0)
        return;
    tokens = static_cast<int>(std::min<qint64>(burst, tokens + gained));
    // Below burst the leftover time is kept. In that example lastRefillMs becomes 4000, not 5000,
    // so the next token comes at 6000.
    lastRefillMs = tokens >= burst ? now : lastRefillMs + gained * intervalMs;
}

bool OutgoingQueue::Bucket::ready(qint64 now) const {
    // An interval of 0 or less turns pacing off for this bucket.
    if (intervalMs <= 0)
        return true;
    refill(now);
    return tokens > 0;
}

qint64 OutgoingQueue::Bucket::msUntilToken(qint64 now) const {
    if (ready(now))
        return 0;
    // Time left in the current interval: last refill 4000, now 5000 and interval 2000 give 1000.
    return std::max<qint64>(0, intervalMs - (now - lastRefillMs));
}

void OutgoingQueue::Bucket::take() {
    if (intervalMs > 0)
        --tokens;
}

void OutgoingQueue::Bucket::reset(qint64 now) {
    tokens = burst;
    lastRefillMs = now;
}

OutgoingQueue::OutgoingQueue(const IrcClock& clock) : OutgoingQueue(clock, Config{}) {}

OutgoingQueue::OutgoingQueue(const IrcClock& clock, Config config) : clock(clock), cfg(config) {
    // Burst is at least 1. The rooms bucket gets at least roomBurst and the shorter of the two
    // intervals, and it stays unpaced when the config turns pacing off.
    cfg.burst = std::max(1, cfg.burst);
    text.burst = cfg.burst;
    rooms.burst = std::max(cfg.burst, roomBurst);
    text.intervalMs = cfg.intervalMs;
    rooms.intervalMs = cfg.intervalMs <= 0 ? 0 : std::min(cfg.intervalMs, roomIntervalMs);
    // Both buckets start full.
    text.reset(clock.nowMs());
    rooms.reset(clock.nowMs());
}

bool OutgoingQueue::bypasses(const QByteArray& line) {
    const QByteArrayView verb = Verb(line);
    return verb == "PONG" || verb == "QUIT";
}

bool OutgoingQueue::isRoomOperation(const QByteArray& line) const {
    const QByteArrayView verb = Verb(line);
    // A JOIN stays in the normal lane while a PART waits there, so it cannot overtake that PART
    // through the room lane, which takeReady serves first.
    if (verb == "JOIN") {
        return std::none_of(queued.begin(), queued.end(),
                            [](const QByteArray& waiting) { return Verb(waiting) == "PART"; });
    }
    return verb == "MODE" || verb == "TOPIC" || verb == "KICK" || verb == "INVITE";
}

void OutgoingQueue::enqueue(const QByteArray& line, Lane lane) {
    // Checks run in this order: the Immediate lane or PONG/QUIT first, then Background, then the
    // room lane. So a MODE sent on the Background lane stays in background.
    if (lane == Lane::Immediate || bypasses(line))
        immediate.push_back(line);
    else if (lane == Lane::Background)
        background.push_back(line);
    else if (lane == Lane::Room || isRoomOperation(line))
        roomOps.push_back(line);
    else
        queued.push_back(line);
}

QByteArray OutgoingQueue::takeRoomLine() {
    QByteArray line = std::move(roomOps.front());
    roomOps.pop_front();
    JoinList keyed;
    QList<QByteArray> plain;
    JoinList first;
    // joinTargets 0 or 1 turns merging off; a negative value sets no target limit, leaving only
    // the line size.
    if (joinTargets == 0 || joinTargets == 1 || !ParseJoin(line, first))
        return line;
    // Adds a JOIN to the merge all or nothing: with too many targets or a line over kMaxLineBytes,
    // the merge is left as it was.
    auto add = [&](const JoinList& join) {
        const qsizetype count = keyed.rooms.size() + plain.size() + join.rooms.size();
        if (joinTargets > 0 && count > joinTargets)
            return false;
        JoinList nextKeyed = keyed;
        QList<QByteArray> nextPlain = plain;
        for (qsizetype i = 0; i < join.rooms.size(); ++i) {
            if (i < join.keys.size()) {
                nextKeyed.rooms.append(join.rooms[i]);
                nextKeyed.keys.append(join.keys[i]);
            } else {
                nextPlain.append(join.rooms[i]);
            }
        }
        if (JoinLine(nextKeyed, nextPlain).size() > kMaxLineBytes)
            return false;
        keyed = std::move(nextKeyed);
        plain = std::move(nextPlain);
        return true;
    };
    // A first JOIN that cannot fit on its own is sent unchanged.
    if (!add(first))
        return line;
    JoinList next;
    // Merging stops at the first room line that is not a plain JOIN or does not fit, keeping the
    // order of everything else.
    while (!roomOps.empty() && ParseJoin(roomOps.front(), next) && add(next))
        roomOps.pop_front();
    return JoinLine(keyed, plain);
}

QList<QByteArray> OutgoingQueue::takeReady() {
    QList<QByteArray> out;
    // Immediate lines ignore both buckets.
    while (!immediate.empty()) {
        out.append(std::move(immediate.front()));
        immediate.pop_front();
    }
    const qint64 now = clock.nowMs();
    while (!roomOps.empty() && rooms.ready(now)) {
        out.append(takeRoomLine());
        // A merged JOIN costs a single token.
        rooms.take();
    }
    // Normal lines drain before background ones, both from the text bucket.
    for (std::deque<QByteArray>* lane : {&queued, &background}) {
        while (!lane->empty() && text.ready(now)) {
            out.append(std::move(lane->front()));
            lane->pop_front();
            text.take();
        }
    }
    return out;
}

qint64 OutgoingQueue::msUntilNext() const {
    if (!immediate.empty())
        return 0;
    const qint64 now = clock.nowMs();
    // -1 means nothing is waiting.
    qint64 wait = -1;
    if (!roomOps.empty())
        wait = rooms.msUntilToken(now);
    if (!queued.empty() || !background.empty()) {
        const qint64 textWait = text.msUntilToken(now);
        wait = wait < 0 ? textWait : std::min(wait, textWait);
    }
    return wait;
}

void OutgoingQueue::clear() {
    queued.clear();
    background.clear();
    immediate.clear();
    roomOps.clear();
    // Emptying the lanes also refills both buckets, so sending starts again at full burst.
    text.reset(clock.nowMs());
    rooms.reset(clock.nowMs());
}
