#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A stand-in for the translation client's GetTranslation. Each step marks the text with its
// direction ("{3}Bonjour" for direction 3), so a result shows every step made and their order;
// every call is recorded with the thread it ran on. It can take its time (a slow server) or
// fail (an unreachable one, answering with the given error text). Its function stays valid after
// the translator is gone, for worker threads that finish late.
class RecordingTranslator {
public:
    struct Call {
        std::int32_t direction = 0;
        std::string text;
        std::thread::id thread;
    };

    std::function<std::string(std::int32_t, const std::string&)> Function() const {
        return [state = state](std::int32_t direction, const std::string& text) {
            std::chrono::milliseconds delay;
            std::string failure;
            {
                std::lock_guard lock(state->mutex);
                state->calls.push_back({direction, text, std::this_thread::get_id()});
                delay = state->delay;
                failure = state->failure;
            }
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            if (!failure.empty())
                return failure;
            return "{" + std::to_string(direction) + "}" + text;
        };
    }

    void SetDelay(std::chrono::milliseconds delay) {
        std::lock_guard lock(state->mutex);
        state->delay = delay;
    }
    // Every later call answers this text, as GetTranslation does when the call fails.
    void SetFailure(std::string errorText) {
        std::lock_guard lock(state->mutex);
        state->failure = std::move(errorText);
    }

    std::vector<Call> Calls() const {
        std::lock_guard lock(state->mutex);
        return state->calls;
    }
    // The calls as "direction:text" strings, in the order they were made.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const Call& call : Calls())
            steps.push_back(std::to_string(call.direction) + ":" + call.text);
        return steps;
    }
    void Clear() {
        std::lock_guard lock(state->mutex);
        state->calls.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Call> calls;
        std::chrono::milliseconds delay{0};
        std::string failure;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace testsupport
