#pragma once

// clang-format off
// The library header uses FILE without including its header.
#include <cstdio>
#include <cld2/public/compact_lang_det.h>
// clang-format on

// The Compact Language Detector (libcld2), loaded on the first detection rather than with the
// program: its tables carry thousands of relocations that every start would pay for, while a
// client that never sees a room with languages never detects anything.
class CCld2Library {
public:
    using DetectCall = decltype(&CLD2::ExtDetectLanguageSummaryCheckUTF8);

    // The library's detection call; null (said once) when the library cannot be loaded.
    static DetectCall Detect();
};
