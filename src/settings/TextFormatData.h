#pragma once

#include "settings/ColorRef.h"

#include <cstdint>
#include <string>

// The eleven text styles of CChatSettings::textStyles. Styles up to StyleInput are character
// formats of the panes; the two list styles contribute only their colour.
enum TextStyleIndex : int {
    StyleSend = 0,
    StyleAction = 1,
    StyleWhisper = 2,
    StyleJoin = 3,
    StyleMode = 4,
    StyleQuit = 5,
    StyleNotice = 6,
    StyleLeave = 7,
    StyleInput = 8,
    StyleMemberList = 9,
    StyleRoomList = 10,
    TextStyleCount = 11,
};

// One text style. displayName comes from the string table and is never stored.
class CTextFormatData {
public:
    ColorRef color = 0;
    std::int32_t pointSize = 10;
    std::int32_t bold = 0;
    std::int32_t italic = 0;
    std::string displayName;

    bool operator==(const CTextFormatData&) const = default;
};
