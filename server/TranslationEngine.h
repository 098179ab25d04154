#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What an engine gives back: the translation (UTF-8) when status is 0, else a short reason for
// the log that never contains the text.
struct EngineResult {
    uint32_t status = 0;
    std::string text;
    std::string error;

    static EngineResult success(std::string text) { return {0, std::move(text), {}}; }
    static EngineResult failure(uint32_t status, std::string error) {
        return {status, {}, std::move(error)};
    }
};

// A translation begun ahead of its worker (TranslationEngine::begin), finished on the worker's
// thread. Dropping it unfinished abandons the call.
class StartedTranslation {
public:
    virtual ~StartedTranslation() = default;
    virtual EngineResult finish() = 0;
};

// A machine-translation engine. The server calls translate for one direction from one thread
// at a time, but calls for different directions may run at once, so an engine keeps its
// per-direction state apart (or locks).
class TranslationEngine {
public:
    virtual ~TranslationEngine() = default;

    // A short name for the log and the configuration ("apertium").
    virtual std::string name() const = 0;
    // Whether the engine can translate this direction at all (checked once at start).
    virtual bool serves(int32_t direction) const = 0;
    // Translates one plain UTF-8 text (no control codes, no NULs).
    virtual EngineResult translate(int32_t direction, const std::string& utf8) = 0;
    // Sends a text on its way without waiting, where the engine can, so that its work overlaps
    // the wake-up of the worker that waits for the answer; nothing when it cannot start at once
    // (the worker then calls translate). Called on the network thread while the direction's
    // worker is idle; the call ends with finish on the worker's thread.
    virtual std::unique_ptr<StartedTranslation> begin(int32_t direction, const std::string& utf8) {
        (void)direction;
        (void)utf8;
        return nullptr;
    }
    // Gets the direction ready so that the first call is as quick as the others.
    virtual void warmUp(int32_t direction) { (void)direction; }
};
