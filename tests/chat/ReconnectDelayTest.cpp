// The waits between attempts to reconnect: doubling from 2 s, never over 120 s, jittered.
#include "chat/ReconnectDelay.h"

#include <gtest/gtest.h>

namespace {

// Each row pins DelayMs for a fixed jitter unit: 0.5 gives the plain doubled wait, 0 and 0.999 the
// ±15% ends. Attempt 6 caps 128000 at 120000 before jitter (×0.85 gives 102000). Results clamp to
// 2000–120000, as attempt 0 at 0.0 shows.
TEST(ReconnectDelay, DoublesWithJitterBetweenTheShortestAndLongestWait) {
    struct Row {
        int attempt;
        double unit;
        int ms;
    };
    const Row rows[] = {
        {0, 0.0, 2000},     {0, 0.5, 2000},    {0, 0.999, 2299}, {1, 0.5, 4000},
        {1, 0.0, 3400},     {2, 0.5, 8000},    {5, 0.5, 64000},  {6, 0.0, 102000},
        {6, 0.999, 120000}, {40, 0.5, 120000}, {-3, 0.5, 2000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CReconnectDelay::DelayMs(row.attempt, row.unit), row.ms)
            << row.attempt << " " << row.unit;
    // With its own jitter, every wait still stays within the shortest and longest bound.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const int ms = CReconnectDelay::DelayMs(attempt);
        EXPECT_GE(ms, CReconnectDelay::kFirstMs);
        EXPECT_LE(ms, CReconnectDelay::kLongestMs);
    }
}

} // namespace
