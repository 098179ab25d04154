#pragma once

#include "ServerConfig.h"
#include "TranslationEngine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The engines the configuration names, made once, and the engine of each direction (null when
// the direction is not served: "none", or the engine cannot do it, such as a language pair
// that is not installed).
class EngineSet {
public:
    // False with a reason when a named engine cannot be made (an unreadable phrase table).
    bool build(const ServerConfig& config, std::string& error);
    // Takes an engine made elsewhere (tests, benchmarks) for the given directions.
    void use(std::shared_ptr<TranslationEngine> engine, const std::vector<int32_t>& directions);

    TranslationEngine* engine(int32_t direction) const;
    // "en-es apertium, es-en apertium, ..." and "en-de, de-en" for the start-up message.
    std::string servedSummary() const;
    std::string unservedSummary() const;

private:
    std::vector<std::shared_ptr<TranslationEngine>> owned;
    std::array<TranslationEngine*, 10> byDirection{};
};
