#pragma once

#include "TranslationEngine.h"

#include <string_view>

// Translates the text of one request with an engine: the text ends at its first NUL (what
// follows is padding); bytes that are not UTF-8 are read as Latin-1; formatting codes, a
// leading "nick: ", addresses and edge blanks are kept out of the engine's hands and put back
// where they were. What the engine gives back is tidied of its blanks (OutputCleaner.h). The
// result is UTF-8.
EngineResult translateChatLine(TranslationEngine& engine, int32_t direction,
                               std::string_view requestText);
