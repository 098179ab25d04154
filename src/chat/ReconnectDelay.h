#pragma once

// How long to wait before the next attempt to reconnect: doubling from 2 s up to 120 s, spread by
// a random share so that many clients dropped at once do not all come back in the same second.
class CReconnectDelay {
public:
    static constexpr int kFirstMs = 2000;
    static constexpr int kLongestMs = 120000;

    // The wait before attempt number `attempt` (0 for the first after a drop); `unit` is a random
    // number in [0, 1) that picks the jitter.
    static int DelayMs(int attempt, double unit);
    // The same with a random unit.
    static int DelayMs(int attempt);
};
