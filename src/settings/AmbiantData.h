#pragma once

#include "settings/ColorRef.h"

#include <string>

// The four background items of CChatSettings::backgrounds.
enum BackgroundIndex : int {
    BackgroundHistory = 0,
    BackgroundInput = 1,
    BackgroundRoomList = 2,
    BackgroundMemberList = 3,
    BackgroundCount = 4,
};

// One background colour. The default is the window background colour of the running style
// when the record is built; displayName comes from the string table and is never stored.
class CAmbiantData {
public:
    CAmbiantData();

    ColorRef color;
    std::string displayName;

    // The base colour of the application palette; white when no GUI application runs.
    static ColorRef SystemWindowColor();

    bool operator==(const CAmbiantData&) const = default;
};
