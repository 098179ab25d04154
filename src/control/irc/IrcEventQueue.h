#pragma once

#include <deque>
#include <functional>

// Events waiting to be delivered. The engine updates its state for a whole line first and then
// delivers that line's events; a handler that runs a nested event loop (a modal dialog) may
// cause more lines to be handled and delivered from inside that loop, in order, because every
// delivery takes the next event off the front before running it.
class IrcEventQueue {
public:
    void post(std::function<void()> event) { pending.push_back(std::move(event)); }
    // Delivers until nothing is pending. `alive` is asked before each event, so a handler that
    // destroys the owner ends the delivery.
    void flush(const std::function<bool()>& alive);
    void clear() { pending.clear(); }
    bool isEmpty() const { return pending.empty(); }

private:
    std::deque<std::function<void()>> pending;
};
