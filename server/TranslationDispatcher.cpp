/*
 * Keeps one worker thread for each direction that has an engine; each worker drains its own deque
 * of jobs under its own mutex and condition variable. submit either refuses at once through
 * deliver, which posts the callback to the dispatcher's thread, or queues the job and wakes the
 * worker. run takes the jobs one at a time, calls the engine and runs the callback on the worker
 * thread. When the worker is idle and its queue is empty, submit prepares and begins the chat line
 * itself, so the engine starts before the worker wakes. stop sets each worker's stopping flag,
 * clears its queue and joins its thread.
 */
#include "TranslationDispatcher.h"

#include "ChatLineTranslator.h"
#include "Directions.h"
#include "EngineSet.h"
#include "ServerStatus.h"

TranslationDispatcher::TranslationDispatcher(const EngineSet& engines, size_t queueLimit,
                                             bool warmUp, QObject* parent)
    : QObject(parent), queueLimit(queueLimit) {
    for (int32_t direction = 0; direction < directions::count; ++direction) {
        TranslationEngine* engine = engines.engine(direction);
        // Directions without an engine get no worker, and submit answers them with notServed.
        if (!engine)
            continue;
        auto worker = std::make_unique<Worker>();
        worker->engine = engine;
        // The Worker lives on the heap, so this reference stays valid after the unique_ptr moves
        // into workers. The thread uses only this reference.
        Worker& ref = *worker;
        worker->thread =
            std::thread([this, direction, &ref, warmUp] { run(direction, ref, warmUp); });
        workers[size_t(direction)] = std::move(worker);
    }
}

TranslationDispatcher::~TranslationDispatcher() {
    stop();
}

void TranslationDispatcher::stop() {
    for (auto& worker : workers) {
        if (!worker)
            continue;
        {
            std::lock_guard lock(worker->mutex);
            worker->stopping = true;
            // Jobs still queued are discarded along with their callbacks, which do not run.
            worker->queue.clear();
        }
        worker->wake.notify_all();
    }
    // The joins come only after every worker has been told to stop, so the workers wind down in
    // parallel rather than one after another.
    for (auto& worker : workers)
        if (worker && worker->thread.joinable())
            worker->thread.join();
}

void TranslationDispatcher::submit(int32_t direction, std::string requestText, Done done) {
    if (!directions::isValid(direction)) {
        deliver(std::move(done),
                EngineResult::failure(serverstatus::invalidDirection, "direction outside 0..9"));
        return;
    }
    Worker* worker = workers[size_t(direction)].get();
    if (!worker) {
        deliver(std::move(done),
                EngineResult::failure(serverstatus::notServed, "direction not served"));
        return;
    }
    Job job{std::move(requestText), std::move(done), std::nullopt};
    {
        std::lock_guard lock(worker->mutex);
        if (worker->stopping) {
            deliver(std::move(job.done),
                    EngineResult::failure(serverstatus::shuttingDown, "shutting down"));
            return;
        }
        // With a limit of 2, a third job that arrives while two are waiting is refused with
        // serverTooBusy. The job with the engine is not counted, because run pops it from the
        // queue first.
        if (worker->queue.size() >= queueLimit) {
            deliver(std::move(job.done),
                    EngineResult::failure(serverstatus::serverTooBusy, "queue full"));
            return;
        }
        // Nothing ahead of it: the engine may start on it before the worker is awake. Only
        // this thread adds jobs, so the worker stays idle meanwhile.
        if (!worker->working && worker->queue.empty()) {
            job.line = prepareChatLine(job.text);
            beginChatLine(*worker->engine, direction, *job.line);
        }
        worker->queue.push_back(std::move(job));
    }
    worker->wake.notify_one();
}

void TranslationDispatcher::run(int32_t direction, Worker& worker, bool warmUp) {
    if (warmUp)
        worker.engine->warmUp(direction);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(worker.mutex);
            worker.wake.wait(lock, [&] { return worker.stopping || !worker.queue.empty(); });
            if (worker.stopping)
                return;
            job = std::move(worker.queue.front());
            worker.queue.pop_front();
            worker.working = true;
        }
        // A job begun in submit is finished from its prepared line; otherwise the raw request text
        // is translated here.
        EngineResult result =
            job.line ? translateChatLine(*worker.engine, direction, std::move(*job.line))
                     : translateChatLine(*worker.engine, direction, job.text);
        {
            // The engine is done with it: the next call may begin while the reply is written.
            std::lock_guard lock(worker.mutex);
            // Clearing working under the lock before the callback runs lets submit begin the next
            // job on the engine while this thread writes the reply.
            worker.working = false;
        }
        job.done(std::move(result));
    }
}

void TranslationDispatcher::deliver(Done done, EngineResult result) {
    // Always queued, also from the owning thread, so that a caller never sees a refusal before
    // submit returns.
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
        Qt::QueuedConnection);
}
