#pragma once

#include "ApertiumPipelinePool.h"
#include "TranslationEngine.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct ApertiumOptions {
    std::string modesDirectory = "/usr/share/apertium/modes";
    std::chrono::milliseconds timeout{10'000};
    // The language a direction goes through when no pair covers it directly.
    std::string pivot = "es";
    // Pipelines one direction may run at once, and how long a call waits for a busy one before
    // starting another.
    int pipelinesPerDirection = 3;
    std::chrono::milliseconds patience{300};
};

// Apertium from the installed language data. A direction is served by a mode of its own
// ("eng-spa", "en-es") or by two modes through the pivot language ("fr-es" then "spa-eng"),
// joined into one shell pipeline that stays running between calls.
class ApertiumEngine : public TranslationEngine {
public:
    explicit ApertiumEngine(ApertiumOptions options = {});
    ~ApertiumEngine() override;

    std::string name() const override { return "apertium"; }
    bool serves(int32_t direction) const override;
    EngineResult translate(int32_t direction, const std::string& utf8) override;
    std::unique_ptr<StartedTranslation> begin(int32_t direction, const std::string& utf8) override;
    void warmUp(int32_t direction) override;

    // The mode names a direction runs through, in order; empty when it is not served.
    std::vector<std::string> modes(int32_t direction) const;
    // The shell pipeline of a direction (tests and benchmarks drive it directly).
    std::string pipelineCommand(int32_t direction) const;
    // Starts of the direction's pipelines so far, and how many it runs.
    int pipelineStarts(int32_t direction) const;
    int pipelineCount(int32_t direction) const;

    // One stage list of a mode file in null-flush mode, or empty when it cannot be read.
    static std::string nullFlushCommand(const std::string& modeFileText);

private:
    struct Route {
        std::vector<std::string> modes;
        std::string command;
        std::unique_ptr<ApertiumPipelinePool> pipeline;
    };

    std::string findMode(const std::string& from, const std::string& to) const;
    std::string modeCommand(const std::string& mode) const;

    const ApertiumOptions options;
    std::array<Route, 10> routes;
};
