#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Keeps translation calls off the thread that owns the queue while every stream of lines (one
// per room) keeps the order in which its lines were posted. A line may wait for a job that runs
// on a worker thread; a line waiting for its job holds back the lines after it in its stream,
// and only there. Deliveries run on the owner's thread.
//
// A stream is named by an opaque key; the caller keeps whatever the key points at alive while
// lines of that stream are queued (the lines' closures usually hold it).
class CTranslationQueue : public QObject {
    Q_OBJECT

public:
    using Key = const void*;
    // Runs on a worker thread; it must not touch anything of the owner's thread.
    using Work = std::function<void()>;
    // Runs on the owner's thread, in stream order, after the line's work has finished.
    using Deliver = std::function<void()>;

    struct Line {
        Key stream = nullptr;
        Deliver deliver;
    };

    explicit CTranslationQueue(int workers = 4, QObject* parent = nullptr);
    // Stops the workers without waiting for a call that hangs: running work finishes on its own
    // (its closure must keep what it uses alive), and nothing is delivered any more.
    ~CTranslationQueue() override;

    // A line with nothing to wait for: delivered at once when its stream holds nothing, else
    // queued behind the stream's lines.
    void Post(Key stream, Deliver deliver);
    // A line that waits for work.
    void Post(Key stream, Work work, Deliver deliver);
    // Several lines, each at the end of its own stream, that wait for one piece of work.
    void Post(Work work, std::vector<Line> lines);

    // Forgets every queued line of a stream; work already running finishes unseen.
    void Drop(Key stream);
    // Whether the stream holds a line that has not been delivered.
    bool IsHolding(Key stream) const;
    // Lines not yet delivered, over all streams.
    std::size_t PendingCount() const;

private:
    struct Entry {
        std::uint64_t job = 0; // 0: nothing to wait for
        bool ready = false;    // true: nothing to wait for
        Deliver deliver;
    };
    struct Workers;

    // Takes the jobs the workers finished since the last time and delivers what they free.
    // Invokable by name, so a worker can ask for it without a closure of its own making.
    Q_INVOKABLE void TakeFinished();
    void Completed(std::uint64_t job);
    // Delivers every stream's ready lines from the front; safe to re-enter from a delivery. A
    // long run of lines is delivered over several passes of the event loop.
    void Drain();
    void ScheduleDrain();
    bool DeliverFront(Key stream);

    // How long one pass of the event loop may spend delivering lines.
    static constexpr qint64 kDrainSliceMs = 10;

    std::map<Key, std::deque<Entry>> streams;
    std::set<std::uint64_t> running; // jobs posted and not finished
    std::uint64_t lastJob = 0;
    bool drainPosted = false;
    std::shared_ptr<Workers> workers;
};
