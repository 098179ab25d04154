#pragma once

#include "ChatLineTranslator.h"
#include "TranslationEngine.h"

#include <QObject>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class EngineSet;

// Runs engine calls off the network thread: one worker thread per served direction, each with
// a bounded queue, so a slow engine or direction never holds up the connections or the other
// directions. An engine's answer is handed over on its worker's thread, so that the reply can
// leave without waking the network thread first; the dispatcher's own refusals are handed over
// later on the thread that owns it.
class TranslationDispatcher : public QObject {
public:
    using Done = std::function<void(EngineResult)>;

    TranslationDispatcher(const EngineSet& engines, size_t queueLimit, bool warmUp,
                          QObject* parent = nullptr);
    ~TranslationDispatcher() override;

    // Queues one request text (the raw bytes of the request, padding and all). done runs
    // later, never within submit: on the worker's thread with the engine's answer, on the
    // dispatcher's thread for "not served", "too busy" and the like.
    void submit(int32_t direction, std::string requestText, Done done);
    // Stops the workers after their current call; queued calls are dropped.
    void stop();

private:
    struct Job {
        std::string text;
        Done done;
        std::optional<PreparedChatLine> line; // cut up, and begun, ahead of the worker
    };
    struct Worker {
        TranslationEngine* engine = nullptr;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> queue;
        bool working = false; // a job is with the engine
        bool stopping = false;
        std::thread thread;
    };

    void run(int32_t direction, Worker& worker, bool warmUp);
    void deliver(Done done, EngineResult result);

    const size_t queueLimit;
    std::array<std::unique_ptr<Worker>, 10> workers;
};
