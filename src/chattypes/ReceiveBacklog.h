#pragma once

#include <chrono>

// Whether received lines are still waiting for a later pass of the event loop. The receiver
// handles a burst in slices, one per pass; while one is under way the panes may hold their
// layout, scrolling and painting for a few passes instead of redoing them for lines that the
// next slices push out of the pane again. Only the thread of the window uses it.
class CReceiveBacklog {
public:
    using Clock = std::chrono::steady_clock;
    // A receiver that stopped reporting (its connection went away mid-burst) holds nothing for
    // longer than this.
    static constexpr Clock::duration kStale = std::chrono::milliseconds(100);

    // The receiver stopped at the end of its slice with lines left for the next pass.
    static void Waiting() { Since() = Clock::now(); }
    // The receiver has handled every line it had.
    static void Drained() { Since() = Clock::time_point(); }
    static bool LinesWaiting() {
        const Clock::time_point since = Since();
        return since != Clock::time_point() && Clock::now() - since < kStale;
    }

private:
    static Clock::time_point& Since() {
        static Clock::time_point since;
        return since;
    }
};
