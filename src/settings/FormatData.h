#pragma once

#include <cstdint>

// Bits of the format flags word (see CFormatData::FormatFlags).
enum FormatFlag : std::uint32_t {
    FormatShowDate = 0x01,
    FormatShowTime = 0x02,
    FormatReserved = 0x04,
    FormatSameLine = 0x08,
    FormatWrapRight = 0x10,
    FormatWrapBelow = 0x20,
    FormatRoomTextDefault = 0x40,
};

// Nickname delimiter codes held in CFormatData::delimiter.
enum DelimiterCode : std::int32_t {
    DelimiterParentheses = 1,    // "(%s)"
    DelimiterAngleBrackets = 2,  // "<%s>"
    DelimiterCurlyBraces = 4,    // "{%s}"
    DelimiterSquareBrackets = 8, // "[%s]"
    DelimiterColon = 16,         // "%s:"
    DelimiterArrow = 32,         // "%s->"
};

// Line-format options. Flags hold 0 or 1 when written; any non-zero value counts as set.
class CFormatData {
public:
    std::int32_t showTime = 0;
    std::int32_t showDate = 0;
    std::int32_t reservedFlag = 1; // carried and stored, no effect on behaviour
    std::int32_t roomTextDefault = 1;
    std::int32_t sameLine = 0;
    std::int32_t wrapRight = 1;
    std::int32_t wrapBelow = 0;
    std::int32_t delimiter = DelimiterAngleBrackets;
    std::int32_t stripCodes = 1;

    // The flags word; at most one wrap bit, sameLine before wrapRight before wrapBelow.
    std::uint32_t FormatFlags() const;
    // Sets the flags from a word; wrap fields stay as they are when the word has no wrap bit.
    // delimiter and stripCodes are not touched.
    void SetFormatFlags(std::uint32_t flags);

    bool operator==(const CFormatData&) const = default;
};
