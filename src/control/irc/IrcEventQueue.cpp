#include "control/irc/IrcEventQueue.h"

void IrcEventQueue::flush(const std::function<bool()>& alive) {
    while (!pending.empty()) {
        auto event = std::move(pending.front());
        pending.pop_front();
        event();
        // The handler may have destroyed the owner, and this queue with it.
        if (!alive())
            return;
    }
}
