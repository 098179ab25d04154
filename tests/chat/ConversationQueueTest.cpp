// The order of lines while their translations run on worker threads: each stream (a room, or
// the server's send order) keeps its order, and a line waiting for work holds back only the
// lines of its own stream.
#include "support/WaitFor.h"

#include "translation/TranslationQueue.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::WaitFor;

// Work that blocks on its worker until the test opens it, and tells when it has run.
class Gate {
public:
    CTranslationQueue::Work Work() {
        return [future = opened.get_future().share(), ran = ran] {
            future.wait();
            ran->store(true);
        };
    }
    void Open() { opened.set_value(); }
    bool Ran() const { return ran->load(); }

private:
    std::promise<void> opened;
    std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
};

class QueueTest : public ::testing::Test {
protected:
    std::vector<std::string> shown;
    CTranslationQueue::Deliver Show(std::string line) {
        return [this, line] { shown.push_back(line); };
    }
    bool Settled(const CTranslationQueue& queue) {
        return WaitFor([&] { return queue.PendingCount() == 0; });
    }
    // Waits until the gate's work has run and the queue has taken in what the workers finished
    // up to then: a marker job posted afterwards comes back through the workers and the queue's
    // own thread behind it.
    bool Quiesced(CTranslationQueue& queue, const Gate& gate) {
        if (!WaitFor([&] { return gate.Ran(); }))
            return false;
        bool back = false;
        queue.Post(
            &marker, [] {}, [&back] { back = true; });
        return WaitFor([&] { return back; });
    }
    const int marker = 0;
    const int roomA = 0;
    const int roomB = 0;
    const int sends = 0;
};

TEST_F(QueueTest, AWaitingLineHoldsBackItsOwnRoomOnly) {
    CTranslationQueue queue;
    Gate slow;
    queue.Post(&roomA, slow.Work(), Show("A1 translated"));
    queue.Post(&roomA, Show("A2 join"));
    queue.Post(&roomB, Show("B1"));
    EXPECT_EQ(shown, (std::vector<std::string>{"B1"}));
    EXPECT_TRUE(queue.IsHolding(&roomA));
    EXPECT_FALSE(queue.IsHolding(&roomB));
    slow.Open();
    ASSERT_TRUE(Settled(queue));
    EXPECT_EQ(shown, (std::vector<std::string>{"B1", "A1 translated", "A2 join"}));
}

TEST_F(QueueTest, ALongHeldBackRunIsDeliveredOverSeveralPassesInOrder) {
    CTranslationQueue queue;
    Gate slow;
    constexpr int kLines = 20000;
    queue.Post(&roomA, slow.Work(), Show("first"));
    std::vector<std::string> expected{"first"};
    for (int i = 0; i < kLines; ++i) {
        queue.Post(&roomA, Show("line " + std::to_string(i)));
        expected.push_back("line " + std::to_string(i));
    }
    slow.Open();
    // Lines posted while the run is being delivered go behind it.
    bool lateLinePosted = false;
    ASSERT_TRUE(WaitFor([&] {
        if (!lateLinePosted && !shown.empty()) {
            queue.Post(&roomA, Show("late"));
            lateLinePosted = true;
        }
        return queue.PendingCount() == 0 && lateLinePosted;
    }));
    expected.push_back("late");
    EXPECT_EQ(shown, expected);
}

TEST_F(QueueTest, WorkThatFinishesFirstStillWaitsForItsTurn) {
    CTranslationQueue queue(4);
    Gate first;
    Gate second;
    queue.Post(&roomA, first.Work(), Show("A1"));
    queue.Post(&roomA, second.Work(), Show("A2"));
    queue.Post(
        &roomA, [] {}, Show("A3"));
    second.Open();
    ASSERT_TRUE(Quiesced(queue, second));
    EXPECT_TRUE(shown.empty());
    first.Open();
    ASSERT_TRUE(Settled(queue));
    EXPECT_EQ(shown, (std::vector<std::string>{"A1", "A2", "A3"}));
}

TEST_F(QueueTest, OneJobReleasesItsLinesInEveryStream) {
    CTranslationQueue queue;
    Gate inRoomA;
    Gate sendToA;
    queue.Post(&roomA, inRoomA.Work(), Show("A incoming"));
    // An outgoing message of room A: sent in send order, echoed in room order.
    queue.Post(sendToA.Work(), {{&sends, Show("send A")}, {&roomA, Show("echo A")}});
    queue.Post(&sends, Show("send B"));
    sendToA.Open();
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown, (std::vector<std::string>{"send A", "send B"}));
    inRoomA.Open();
    ASSERT_TRUE(Settled(queue));
    EXPECT_EQ(shown, (std::vector<std::string>{"send A", "send B", "A incoming", "echo A"}));
}

TEST_F(QueueTest, ADroppedRoomLosesItsLinesAndStartsAfresh) {
    CTranslationQueue queue;
    Gate slow;
    queue.Post(&roomA, slow.Work(), Show("A1"));
    queue.Post(&roomA, Show("A2"));
    queue.Drop(&roomA);
    EXPECT_EQ(queue.PendingCount(), 0u);
    queue.Post(&roomA, Show("A3"));
    slow.Open();
    ASSERT_TRUE(Quiesced(queue, slow));
    EXPECT_EQ(shown, (std::vector<std::string>{"A3"}));
}

TEST_F(QueueTest, ALineAddedWhileDeliveringKeepsItsPlace) {
    CTranslationQueue queue;
    Gate slow;
    queue.Post(&roomA, slow.Work(), [&] {
        shown.push_back("A1");
        // A handler that runs an event loop may see later events of the same room.
        queue.Post(&roomA, Show("A3 nested"));
    });
    queue.Post(&roomA, Show("A2"));
    slow.Open();
    ASSERT_TRUE(Settled(queue));
    EXPECT_EQ(shown, (std::vector<std::string>{"A1", "A2", "A3 nested"}));
}

TEST_F(QueueTest, GoingAwayDoesNotWaitForAHangingCall) {
    auto gate = std::make_shared<Gate>();
    {
        CTranslationQueue queue;
        queue.Post(&roomA, gate->Work(), Show("never"));
    }
    EXPECT_TRUE(shown.empty());
    gate->Open(); // the detached worker finishes on its own
}

} // namespace
