#pragma once

#include "TranslationEngine.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

// A phrase table read from a UTF-8 file, for tests and offline demonstrations. Each line is
//     <direction> TAB <source phrase> TAB <translation>
// with the direction written "en-es" or as its number; empty lines and lines starting with
// "#" are ignored. A text that matches a whole phrase (ignoring case and runs of blanks) gets
// its translation; otherwise its words are replaced by the longest phrases that match, and
// words without an entry stay as they are.
class PhraseTableEngine : public TranslationEngine {
public:
    // Nothing (and a reason with the line number) when the file cannot be read or parsed.
    static std::unique_ptr<PhraseTableEngine> load(const std::string& path, std::string& error);
    static std::unique_ptr<PhraseTableEngine> parse(const std::string& content, std::string& error);

    std::string name() const override { return "phrasetable"; }
    bool serves(int32_t direction) const override;
    EngineResult translate(int32_t direction, const std::string& utf8) override;

    static constexpr size_t maxFileSize = 64u << 20;

private:
    struct Table {
        std::unordered_map<std::string, std::string> phrases; // folded source -> translation
        size_t longestPhrase = 0;                             // in words
    };
    std::array<Table, 10> tables;
};
