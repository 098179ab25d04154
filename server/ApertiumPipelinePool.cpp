#include "ApertiumPipelinePool.h"

#include <algorithm>

ApertiumPipelinePool::ApertiumPipelinePool(std::string shellCommand,
                                           std::chrono::milliseconds timeout, int maxPipelines,
                                           std::chrono::milliseconds patience)
    : command(std::move(shellCommand)), timeout(timeout),
      maxPipelines(size_t(std::max(1, maxPipelines))), patience(patience) {
    pipelines.push_back(std::make_unique<ApertiumPipeline>(command, timeout));
    busy.push_back(false);
}

EngineResult ApertiumPipelinePool::run(const std::string& chunk) {
    const size_t index = acquire();
    // The pipeline is this call's alone until released; its own lock is then never contended.
    EngineResult result = pipelines[index]->run(chunk);
    release(index);
    return result;
}

size_t ApertiumPipelinePool::acquire() {
    std::unique_lock lock(mutex);
    const auto giveUpWaiting = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const auto idle = std::find(busy.begin(), busy.end(), false);
        if (idle != busy.end()) {
            *idle = true;
            return size_t(idle - busy.begin());
        }
        if (pipelines.size() < maxPipelines && std::chrono::steady_clock::now() >= giveUpWaiting) {
            pipelines.push_back(std::make_unique<ApertiumPipeline>(command, timeout));
            busy.push_back(true);
            return pipelines.size() - 1;
        }
        if (pipelines.size() < maxPipelines)
            freed.wait_until(lock, giveUpWaiting);
        else
            freed.wait(lock);
    }
}

void ApertiumPipelinePool::release(size_t index) {
    {
        std::lock_guard lock(mutex);
        busy[index] = false;
    }
    freed.notify_one();
}

int ApertiumPipelinePool::starts() const {
    std::lock_guard lock(mutex);
    int total = 0;
    for (const auto& pipeline : pipelines)
        total += pipeline->starts();
    return total;
}

int ApertiumPipelinePool::size() const {
    std::lock_guard lock(mutex);
    return int(pipelines.size());
}
