#pragma once

#include "TextProtector.h"
#include "TranslationEngine.h"

#include <memory>
#include <string_view>
#include <vector>

// Translates the text of one request with an engine: the text ends at its first NUL (what
// follows is padding); bytes that are not UTF-8 are read as Latin-1; formatting codes, a
// leading "nick: ", addresses and edge blanks are kept out of the engine's hands and put back
// where they were. What the engine gives back is tidied of its blanks (OutputCleaner.h). The
// result is UTF-8.
EngineResult translateChatLine(TranslationEngine& engine, int32_t direction,
                               std::string_view requestText);

// The same in steps, so that the engine can be given the text ahead of the worker: the line cut
// into its pieces, with the first piece for the engine perhaps already on its way.
struct PreparedChatLine {
    std::vector<TextPiece> pieces;
    size_t started = 0; // the piece `first` translates
    std::unique_ptr<StartedTranslation> first;
};
PreparedChatLine prepareChatLine(std::string_view requestText);
// Begins the first piece for the engine where the engine can (TranslationEngine::begin).
void beginChatLine(TranslationEngine& engine, int32_t direction, PreparedChatLine& line);
EngineResult translateChatLine(TranslationEngine& engine, int32_t direction, PreparedChatLine line);
