#pragma once

#include "settings/ChatSettings.h"

#include <string>

namespace storekill {

// Two settings that differ in several written fields and in their size (the away texts), so a
// mixed or cut file reads as neither. Filled in place: a copy of the settings drops the away
// text.
inline void Fill(CChatSettings& settings, int which) {
    settings.format.showTime = which;
    settings.format.showDate = 1 - which;
    settings.textStyles[0].pointSize = which == 0 ? 9 : 14;
    settings.awayText = std::string(which == 0 ? 300 : 2000, which == 0 ? 'a' : 'b');
}

} // namespace storekill
