#include "chat/ReconnectDelay.h"

#include <QRandomGenerator>

#include <algorithm>

int CReconnectDelay::DelayMs(int attempt, double unit) {
    // 2^6 * 2 s is already past the longest wait; higher attempts stay there.
    const int doublings = std::clamp(attempt, 0, 6);
    const double base = std::min(double(kFirstMs) * double(1 << doublings), double(kLongestMs));
    // Between 85 % and 115 % of the base, never under the first wait nor over the longest.
    const double spread = base * (0.85 + 0.3 * std::clamp(unit, 0.0, 1.0));
    return int(std::clamp(spread, double(kFirstMs), double(kLongestMs)));
}

int CReconnectDelay::DelayMs(int attempt) {
    return DelayMs(attempt, QRandomGenerator::global()->generateDouble());
}
