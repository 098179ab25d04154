#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The notify list. Stored and carried with the settings; nothing in the client acts on it.
class CNotificationList {
public:
    std::int32_t popUpOnConnect = 0;
    std::int32_t showInActiveWindow = 0;
    std::int32_t notify = 0;
    std::int32_t playSound = 0;
    std::string note;
    std::vector<std::string> nicknames; // in insertion order

    bool operator==(const CNotificationList&) const = default;
};
