#pragma once

#include <atomic>
#include <chrono>

// Where an engine's worker sleeps between calls: on the descriptors of the calls begun for it
// (so that it wakes once, when an answer is there, rather than once to be told of the call and
// again for its answer) and on a wake-up for everything else. A watched call wakes the worker
// after the patience at the latest, so an answer that never comes is still waited for with the
// engine's own time-out.
class WorkerWait {
public:
    explicit WorkerWait(std::chrono::milliseconds patience = std::chrono::milliseconds(100));
    ~WorkerWait();
    WorkerWait(const WorkerWait&) = delete;
    WorkerWait& operator=(const WorkerWait&) = delete;

    // Ends the worker's current sleep, or its next one. Any thread.
    void wake();
    // Sleeps until a watched descriptor turns readable, wake is called or the patience after a
    // watch runs out; may also return early. Worker's thread only.
    void sleep();
    // Wakes the worker when the descriptor turns readable; false (nothing watched) when it
    // cannot. Calls of watch are ordered by the caller's lock, and the worker takes that lock
    // after each sleep before it looks for work.
    bool watch(int descriptor);
    // Stops watching a descriptor that watch took; before the descriptor closes.
    void forget(int descriptor);

private:
    const std::chrono::milliseconds patience;
    int events = -1; // the epoll set the worker sleeps on
    int wakeUp = -1; // an eventfd
    int timer = -1;  // a timerfd, armed by a watch
    std::atomic<bool> timerArmed{false};
};
