#include "translation/TranslationQueue.h"

#include "translation/TranslationLog.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The worker threads and their job list. Shared with the threads, so a thread that is still
// inside a slow call when the queue goes away finishes with valid state and then ends.
struct CTranslationQueue::Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    std::size_t maxThreads = 1;
    std::size_t busy = 0;
    bool stopping = false;
    // Where finished jobs are reported; cleared (under mutex) when the queue goes away.
    CTranslationQueue* owner = nullptr;
    // Finished jobs not yet taken by the queue, and whether the queue was told about them.
    std::vector<std::uint64_t> finished;
    bool reportPosted = false;

    static void Run(const std::shared_ptr<Workers>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->wake.wait(lock, [&] { return self->stopping || !self->jobs.empty(); });
            if (self->stopping)
                return;
            std::function<void()> job = std::move(self->jobs.front());
            self->jobs.pop_front();
            ++self->busy;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            --self->busy;
            self->idle.notify_all();
        }
    }

    // Called by a job when its work is done. Jobs finishing close together are reported to the
    // window thread as one event, so a burst does not flood its event queue.
    void Report(std::uint64_t job) {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        finished.push_back(job);
        if (reportPosted)
            return;
        reportPosted = true;
        // By name: a closure built here would be read on the owner's thread, ordered only by
        // Qt's event queue, which ThreadSanitizer cannot see inside the uninstrumented library.
        QMetaObject::invokeMethod(owner, "TakeFinished", Qt::QueuedConnection);
    }
};

CTranslationQueue::CTranslationQueue(int workerCount, QObject* parent)
    : QObject(parent), workers(std::make_shared<Workers>()) {
    workers->maxThreads = std::size_t(std::max(1, workerCount));
    workers->owner = this;
}

CTranslationQueue::~CTranslationQueue() {
    std::unique_lock lock(workers->mutex);
    workers->owner = nullptr;
    workers->stopping = true;
    workers->jobs.clear();
    workers->wake.notify_all();
    // A call normally ends quickly; one that hangs must not hold up the program's end.
    workers->idle.wait_for(lock, std::chrono::seconds(2), [this] { return workers->busy == 0; });
    std::vector<std::thread> threads = std::move(workers->threads);
    lock.unlock();
    for (std::thread& thread : threads)
        thread.detach();
}

void CTranslationQueue::Post(Key stream, Deliver deliver) {
    auto found = streams.find(stream);
    if (found == streams.end() || found->second.empty()) {
        deliver();
        return;
    }
    found->second.push_back(Entry{0, true, std::move(deliver)});
}

void CTranslationQueue::Post(Key stream, Work work, Deliver deliver) {
    Post(std::move(work), {Line{stream, std::move(deliver)}});
}

void CTranslationQueue::Post(Work work, std::vector<Line> lines) {
    const std::uint64_t job = ++lastJob;
    running.insert(job);
    for (Line& line : lines)
        streams[line.stream].push_back(Entry{job, false, std::move(line.deliver)});
    std::shared_ptr<Workers> shared = workers;
    std::lock_guard lock(workers->mutex);
    workers->jobs.push_back([shared, job, work = std::move(work)] {
        if (work)
            work();
        shared->Report(job);
    });
    if (workers->threads.size() < workers->maxThreads &&
        workers->jobs.size() + workers->busy > workers->threads.size())
        workers->threads.emplace_back([shared] { Workers::Run(shared); });
    workers->wake.notify_one();
}

void CTranslationQueue::TakeFinished() {
    std::vector<std::uint64_t> jobs;
    {
        std::lock_guard lock(workers->mutex);
        jobs.swap(workers->finished);
        workers->reportPosted = false;
    }
    for (std::uint64_t job : jobs)
        Completed(job);
    Drain();
}

// A line is ready once its job is no longer running, so a finished job costs one lookup here
// however many lines wait behind it.
void CTranslationQueue::Completed(std::uint64_t job) {
    running.erase(job);
}

bool CTranslationQueue::DeliverFront(Key stream) {
    const auto found = streams.find(stream);
    if (found == streams.end())
        return false;
    if (found->second.empty()) {
        streams.erase(found);
        return false;
    }
    const Entry& front = found->second.front();
    if (!front.ready && running.contains(front.job))
        return false;
    // Taken off the stream before it runs: a delivery may open a modal dialog, and lines that
    // arrive meanwhile go on from here.
    Deliver deliver = std::move(found->second.front().deliver);
    found->second.pop_front();
    if (found->second.empty())
        streams.erase(found);
    deliver();
    return true;
}

void CTranslationQueue::Drain() {
    QElapsedTimer busy;
    busy.start();
    bool progress = true;
    while (progress) {
        progress = false;
        std::vector<Key> keys;
        keys.reserve(streams.size());
        for (const auto& [key, lines] : streams)
            keys.push_back(key);
        for (Key stream : keys) {
            while (DeliverFront(stream)) {
                progress = true;
                // The rest waits for the next pass, so the window keeps painting meanwhile;
                // lines arriving until then queue up behind it.
                if (busy.elapsed() >= kDrainSliceMs) {
                    ScheduleDrain();
                    return;
                }
            }
        }
    }
}

void CTranslationQueue::ScheduleDrain() {
    if (drainPosted)
        return;
    drainPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            drainPosted = false;
            Drain();
        },
        Qt::QueuedConnection);
}

void CTranslationQueue::Drop(Key stream) {
    streams.erase(stream);
}

bool CTranslationQueue::IsHolding(Key stream) const {
    const auto found = streams.find(stream);
    return found != streams.end() && !found->second.empty();
}

std::size_t CTranslationQueue::PendingCount() const {
    std::size_t count = 0;
    for (const auto& [key, lines] : streams)
        count += lines.size();
    return count;
}
