/*
 * Options are usable with positive timeouts, a burst of at least one and a line limit of at least
 * 512 bytes; flood interval and quit linger may be zero.
 */
#include "control/ControlOptions.h"

bool CControlOptions::IsValid() const {
    return floodBurst >= 1 && floodIntervalMs >= 0 && pingIdleMs > 0 && pingTimeoutMs > 0 &&
           connectTimeoutMs > 0 && logOnTimeoutMs > 0 && saslTimeoutMs > 0 && motdFallbackMs > 0 &&
           quitLingerMs >= 0 && propertyWaitMs > 0 && maxLineBytes >= 512;
}
