/*
 * Checks OutgoingQueue, which releases queued lines under a token bucket given as {burst, interval
 * in ms}, against a clock the test moves by hand. takeReady returns what may go now, and
 * msUntilNext gives the wait for the next line: 0 when one is ready and -1 when nothing waits.
 * Further tests cover lanes that bypass or trail the bucket, a separate bucket for room
 * operations, merged JOINs and clearing.
 */
#include "control/irc/OutgoingQueue.h"

#include "IrcTestPrinters.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Time moves only through advance, so every timeline is exact to the millisecond.
class FakeClock final : public IrcClock {
public:
    qint64 nowMs() const override { return now; }
    void advance(qint64 ms) { now += ms; }

private:
    qint64 now = 1000;
};

QByteArray line(int i) {
    return "PRIVMSG #t :" + QByteArray::number(i);
}

QList<QByteArray> lines(int from, int to) {
    QList<QByteArray> out;
    for (int i = from; i <= to; ++i)
        out.append(line(i));
    return out;
}

// One step of a timeline: move the clock, queue some lines, then see what may go out.
struct Step {
    qint64 advanceMs;
    int enqueue;
    // Lines expected from takeReady at this step, numbered on from those already sent.
    int expectedOut;
    qint64 expectedWait; // msUntilNext() after taking
};

struct TimelineRow {
    const char* name;
    OutgoingQueue::Config config;
    std::vector<Step> steps;
};

void PrintTo(const TimelineRow& row, std::ostream* os) {
    *os << row.name;
}

// Traced for burst_then_one_per_interval: eight lines give five and a 2000 ms wait, and 1999 ms
// later none go with 1 ms left. Then each interval frees one line, with -1 once empty. In
// partial_refill_keeps_the_remainder, 2500 ms buys two lines and the spare 500 ms counts toward
// the third. a_full_bucket_does_not_bank_time shows that idle time while full earns nothing.
const std::vector<TimelineRow> timelines = {
    {"burst_then_one_per_interval",
     {5, 2000},
     {{0, 8, 5, 2000}, {1999, 0, 0, 1}, {1, 0, 1, 2000}, {2000, 0, 1, 2000}, {2000, 0, 1, -1}}},
    {"long_idle_refills_only_to_burst",
     {5, 2000},
     {{0, 5, 5, -1}, {60000, 7, 5, 2000}, {4000, 0, 2, -1}}},
    {"partial_refill_keeps_the_remainder",
     {3, 1000},
     {{0, 3, 3, -1}, {2500, 4, 2, 500}, {500, 0, 1, 1000}, {1000, 0, 1, -1}}},
    {"a_full_bucket_does_not_bank_time",
     {2, 1000},
     {{5000, 2, 2, -1}, {0, 1, 0, 1000}, {1000, 0, 1, -1}}},
    {"no_limit_when_interval_is_zero", {5, 0}, {{0, 50, 50, -1}}},
    {"burst_below_one_means_one", {0, 1000}, {{0, 2, 1, 1000}, {1000, 0, 1, -1}}},
};

class QueueTimeline : public testing::TestWithParam<TimelineRow> {};

TEST_P(QueueTimeline, ReleasesLinesAtTheBucketRate) {
    FakeClock clock;
    OutgoingQueue queue(clock, GetParam().config);
    int queued = 0;
    int sent = 0;
    // Lines are numbered as they are queued, so comparing against the next consecutive numbers
    // checks both how many went out and that their order held.
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        clock.advance(step.advanceMs);
        for (int n = 0; n < step.enqueue; ++n)
            queue.enqueue(line(++queued));
        const QList<QByteArray> out = queue.takeReady();
        EXPECT_EQ(out, lines(sent + 1, sent + step.expectedOut)) << "step " << i;
        sent += static_cast<int>(out.size());
        EXPECT_EQ(queue.msUntilNext(), step.expectedWait) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(QueueTests, QueueTimeline, testing::ValuesIn(timelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QueueTests, PongQuitAndImmediateLinesSkipTheQueue) {
    FakeClock clock;
    OutgoingQueue queue(clock, {1, 2000});
    queue.enqueue(line(1));
    queue.enqueue(line(2));
    queue.enqueue("PONG :irc.test.local");
    queue.enqueue("@label=x PONG tok");
    queue.enqueue("QUIT");
    queue.enqueue("AUTHENTICATE +", OutgoingQueue::Lane::Immediate);
    queue.enqueue("PONGO x");
    EXPECT_EQ(queue.takeReady(), (QList<QByteArray>{"PONG :irc.test.local", "@label=x PONG tok",
                                                    "QUIT", "AUTHENTICATE +", line(1)}));
    EXPECT_EQ(queue.size(), 2);
    // A QUIT queued behind waiting text makes msUntilNext 0 even though the bucket is empty, and
    // it goes out alone.
    queue.enqueue("QUIT :bye");
    EXPECT_EQ(queue.msUntilNext(), 0);
    EXPECT_EQ(queue.takeReady(), QList<QByteArray>{"QUIT :bye"});
}

// Automatic answers wait behind every line the user sends, and still go out when nothing else
// waits.
TEST(QueueTests, BackgroundLinesNeverHoldUpNormalOnes) {
    FakeClock clock;
    OutgoingQueue queue(clock, {1, 2000});
    // The first background line takes the token because nothing else waits, and the second stays
    // behind.
    queue.enqueue("NOTICE a :\x01PING 1\x01", OutgoingQueue::Lane::Background);
    queue.enqueue("NOTICE b :\x01PING 2\x01", OutgoingQueue::Lane::Background);
    EXPECT_EQ(queue.takeReady(), QList<QByteArray>{"NOTICE a :\x01PING 1\x01"});
    queue.enqueue(line(1));
    EXPECT_EQ(queue.size(), 2);
    clock.advance(2000);
    EXPECT_EQ(queue.takeReady(), QList<QByteArray>{line(1)});
    EXPECT_EQ(queue.msUntilNext(), 2000);
    clock.advance(2000);
    EXPECT_EQ(queue.takeReady(), QList<QByteArray>{"NOTICE b :\x01PING 2\x01"});
    EXPECT_TRUE(queue.isEmpty());
}

// Entering rooms never waits behind a paste: room operations spend a bucket of their own (ten,
// then one each half second), and JOINs waiting together leave as one line within the target
// limit.
TEST(QueueTests, RoomOperationsPassTextAndJoinsMerge) {
    FakeClock clock;
    // The text bucket holds 2 tokens per 2000 ms, and merged JOINs may carry up to three rooms.
    OutgoingQueue queue(clock, {2, 2000});
    queue.setJoinTargets(3);
    for (int i = 1; i <= 4; ++i)
        queue.enqueue(line(i));
    EXPECT_EQ(queue.takeReady(), lines(1, 2));
    // The text bucket is empty, yet the JOIN leaves at once from the room-operation bucket.
    queue.enqueue("JOIN #a");
    EXPECT_EQ(queue.takeReady(), QList<QByteArray>{"JOIN #a"});
    // Nine MODEs use up the rest of the ten room operations.
    for (int i = 0; i < 9; ++i)
        queue.enqueue("MODE #m" + QByteArray::number(i));
    EXPECT_EQ(queue.takeReady().size(), 9);
    for (const char* waiting : {"JOIN #b", "JOIN #c key", "JOIN #d", "JOIN #e", "MODE #a b"})
        queue.enqueue(waiting);
    EXPECT_TRUE(queue.takeReady().isEmpty());
    EXPECT_EQ(queue.msUntilNext(), 500);
    const std::vector<QList<QByteArray>> each = {
        {"JOIN #c,#b,#d key"}, {"JOIN #e"}, {"MODE #a b"}, {line(3)}};
    for (const QList<QByteArray>& expected : each) {
        clock.advance(500);
        EXPECT_EQ(queue.takeReady(), expected);
    }
}

TEST(QueueTests, JoinListsStayWithinTheLineAndBehindAPart) {
    FakeClock clock;
    OutgoingQueue queue(clock, {1, 2000});
    // The checks below bound merged JOINs only by the line: each must stay within 510 bytes, which
    // leaves CRLF room in a 512-byte line.
    queue.setJoinTargets(-1);
    queue.enqueue("JOIN #first");
    QList<QByteArray> out = queue.takeReady();
    for (int i = 0; i < 80; ++i)
        queue.enqueue("JOIN #room-number-" + QByteArray::number(i));
    for (int second = 0; second < 10 && !queue.isEmpty(); ++second) {
        clock.advance(1000);
        out += queue.takeReady();
    }
    ASSERT_TRUE(queue.isEmpty());
    EXPECT_EQ(out.first(), "JOIN #first");
    QByteArray rooms;
    // Dropping "JOIN " and adding one comma per line makes the comma count equal the number of
    // rooms sent.
    for (const QByteArray& sent : out.mid(1)) {
        EXPECT_LE(sent.size(), 510);
        rooms += sent.mid(5) + ',';
    }
    EXPECT_EQ(rooms.count(','), 80);
    // Eighty rooms fit into at most five merged lines after the first JOIN.
    EXPECT_LE(out.size(), 6);

    // Leaving and re-entering a room keep their order: the JOIN waits behind the PART.
    queue.enqueue(line(1));
    queue.enqueue("PART #a");
    queue.enqueue("JOIN #a");
    QList<QByteArray> order;
    for (int second = 0; second < 10 && !queue.isEmpty(); ++second) {
        clock.advance(2000);
        order += queue.takeReady();
    }
    EXPECT_EQ(order, (QList<QByteArray>{line(1), "PART #a", "JOIN #a"}));
}

TEST(QueueTests, ClearDropsWaitingLinesAndRefills) {
    FakeClock clock;
    OutgoingQueue queue(clock, {2, 2000});
    for (int i = 1; i <= 6; ++i)
        queue.enqueue(line(i));
    EXPECT_EQ(queue.takeReady().size(), 2);
    // Clearing drops the four waiting lines and refills the bucket, so two new lines go at once
    // without the clock moving.
    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.msUntilNext(), -1);
    queue.enqueue(line(7));
    queue.enqueue(line(8));
    EXPECT_EQ(queue.takeReady(), (QList<QByteArray>{line(7), line(8)}));
}

} // namespace
