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

// One background colour. Its default is the window colour that the owner of the settings passes
// in (the running style's, see CChatSettings), white when none is given; displayName comes from
// the string table and is never stored.
class CAmbiantData {
public:
    static constexpr ColorRef kDefaultWindowColor = MakeColorRef(0xFF, 0xFF, 0xFF);

    ColorRef color = kDefaultWindowColor;
    std::string displayName;

    bool operator==(const CAmbiantData&) const = default;
};
