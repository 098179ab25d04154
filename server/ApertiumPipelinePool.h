#pragma once

#include "ApertiumPipeline.h"
#include "TranslationEngine.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The pipelines of one direction. A call takes an idle pipeline; when every one is busy it waits
// a little, and past that patience starts one more (up to a limit), so one slow or stalled text
// holds only its own call, not everyone else's in that direction.
class ApertiumPipelinePool {
public:
    ApertiumPipelinePool(std::string shellCommand, std::chrono::milliseconds timeout,
                         int maxPipelines, std::chrono::milliseconds patience);
    ApertiumPipelinePool(const ApertiumPipelinePool&) = delete;
    ApertiumPipelinePool& operator=(const ApertiumPipelinePool&) = delete;

    EngineResult run(const std::string& chunk);

    // A call begun on one thread and finished on another (ApertiumPipeline::send): begin takes
    // an idle running pipeline and sends the chunk without waiting, or gives nothing back when
    // it cannot; finish waits for the answer. A call begun and never finished stops its
    // pipeline, whose answer nobody will read.
    class Call {
    public:
        Call(ApertiumPipelinePool& pool, size_t index) : pool(&pool), index(index) {}
        Call(Call&& other) noexcept;
        Call& operator=(Call&&) = delete;
        ~Call();
        EngineResult finish();

    private:
        friend class ApertiumPipelinePool;
        ApertiumPipelinePool* pool;
        size_t index;
        ApertiumPipeline::Exchange exchange;
    };
    std::optional<Call> begin(const std::string& chunk);
    // Starts over all pipelines so far, and how many pipelines there are.
    int starts() const;
    int size() const;

private:
    size_t acquire();
    void release(size_t index);

    const std::string command;
    const std::chrono::milliseconds timeout;
    const size_t maxPipelines;
    const std::chrono::milliseconds patience;
    mutable std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<ApertiumPipeline>> pipelines;
    std::vector<bool> busy;
};
