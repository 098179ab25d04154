#pragma once

#include "control/Variant.h"

#include <string>
#include <vector>

// One room property the user changed in the room properties, as the room object's
// ChangeRoomProperty takes it.
struct RoomPropertyChange {
    std::string name;
    CVariant value;

    bool operator==(const RoomPropertyChange& other) const = default;
};

using RoomPropertyChanges = std::vector<RoomPropertyChange>;
