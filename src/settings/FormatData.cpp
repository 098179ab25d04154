/*
 * Converts between the line-format fields and a bit word, where the three wrap fields become at
 * most one wrap bit.
 */
#include "FormatData.h"

std::uint32_t CFormatData::FormatFlags() const {
    std::uint32_t flags = 0;
    if (reservedFlag)
        flags |= FormatReserved;
    if (showTime)
        flags |= FormatShowTime;
    if (showDate)
        flags |= FormatShowDate;
    if (roomTextDefault)
        flags |= FormatRoomTextDefault;
    // The chain picks one wrap bit by priority. With sameLine 0 and both wrapRight and wrapBelow
    // set, only FormatWrapRight (0x10) is set.
    if (sameLine)
        flags |= FormatSameLine;
    else if (wrapRight)
        flags |= FormatWrapRight;
    else if (wrapBelow)
        flags |= FormatWrapBelow;
    return flags;
}

void CFormatData::SetFormatFlags(std::uint32_t flags) {
    showDate = (flags & FormatShowDate) ? 1 : 0;
    showTime = (flags & FormatShowTime) ? 1 : 0;
    reservedFlag = (flags & FormatReserved) ? 1 : 0;
    roomTextDefault = (flags & FormatRoomTextDefault) ? 1 : 0;
    // The same priority applies on the way in. A word of 0x18 sets sameLine, clears wrapRight and
    // wrapBelow, and ignores the 0x10 bit.
    if (flags & FormatSameLine) {
        sameLine = 1;
        wrapRight = wrapBelow = 0;
    } else if (flags & FormatWrapRight) {
        wrapRight = 1;
        sameLine = wrapBelow = 0;
    } else if (flags & FormatWrapBelow) {
        wrapBelow = 1;
        sameLine = wrapRight = 0;
    }
}
