/*
 * Hands each call of one direction an ApertiumPipeline from a set that only grows, with a parallel
 * busy vector guarded by one mutex. run borrows a pipeline through acquire and gives it back
 * through release, which clears its flag and wakes one waiter on freed. begin only takes a
 * pipeline that is idle at that moment and returns a Call that holds it until finish reads the
 * answer and releases it. A Call dropped unfinished stops its pipeline before releasing it.
 */
#include "ApertiumPipelinePool.h"

#include <algorithm>
#include <utility>

// maxPipelines is clamped to at least one, so 0 or -3 still gives one pipeline; that first
// pipeline is made idle and not yet started, since ApertiumPipeline starts at its first run.
ApertiumPipelinePool::ApertiumPipelinePool(std::string shellCommand,
                                           std::chrono::milliseconds timeout, int maxPipelines,
                                           std::chrono::milliseconds patience)
    : command(std::move(shellCommand)), timeout(timeout),
      maxPipelines(size_t(std::max(1, maxPipelines))), patience(patience) {
    // Never moved once made, so a call may reach its pipeline without the lock while another
    // call adds one.
    pipelines.reserve(this->maxPipelines);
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

std::optional<ApertiumPipelinePool::Call> ApertiumPipelinePool::begin(const std::string& chunk) {
    size_t index = 0;
    {
        std::lock_guard lock(mutex);
        const auto idle = std::find(busy.begin(), busy.end(), false);
        if (idle == busy.end())
            return std::nullopt;
        *idle = true;
        index = size_t(idle - busy.begin());
    }
    std::optional<Call> call(std::in_place, *this, index);
    // send refuses a pipeline that is not running, such as the first one before any run; clearing
    // pool first keeps the Call's destructor from stopping it and releasing the slot a second
    // time.
    if (!pipelines[index]->send(chunk, call->exchange)) {
        call->pool = nullptr;
        release(index);
        return std::nullopt;
    }
    return call;
}

ApertiumPipelinePool::Call::Call(Call&& other) noexcept
    : pool(std::exchange(other.pool, nullptr)), index(other.index),
      exchange(std::move(other.exchange)) {}

ApertiumPipelinePool::Call::~Call() {
    if (!pool)
        return;
    // The sent chunk's answer is still in the pipeline; stopping it keeps the next call from
    // reading that answer as its own.
    pool->pipelines[index]->stop();
    pool->release(index);
}

EngineResult ApertiumPipelinePool::Call::finish() {
    if (!pool)
        return EngineResult::failure(serverstatus::engineFailed, "the call was already finished");
    EngineResult result = pool->pipelines[index]->receive(exchange);
    // Clearing pool before release makes the destructor do nothing afterwards and makes a second
    // finish report failure.
    std::exchange(pool, nullptr)->release(index);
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
        // With patience 300 ms, a limit of 3 and both existing pipelines busy, the call waits up
        // to 300 ms for a release and then adds a third, already marked busy; at the limit it
        // waits on freed with no deadline, and each wake-up rechecks from the top.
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
