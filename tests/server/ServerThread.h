#pragma once

#include "server/EngineSet.h"
#include "server/ServerConfig.h"
#include "server/TranslationServer.h"

#include <QEventLoop>

#include <future>
#include <memory>
#include <string>
#include <thread>

// Runs a TranslationServer with its own event loop on a thread of its own, so that a test can
// use blocking clients on the main thread. Ports are 0 (any free one) on 127.0.0.1 unless the
// config says otherwise.
//
// Every hand-over between the two threads goes through the standard library (a promise, the
// join), not through QThread::wait or a blocking queued call: those order the threads only
// through Qt's own futex-based locks, which ThreadSanitizer cannot see in the uninstrumented
// Qt library, so it would take the thread's teardown for a race.
class ServerThread {
public:
    ServerThread(ServerConfig config, std::shared_ptr<EngineSet> engines)
        : config(std::move(config)), engines(std::move(engines)) {}
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    ~ServerThread() {
        if (!thread.joinable())
            return;
        if (loop)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
        quitPosted.set_value();
        thread.join();
    }

    // Starts the thread and waits until the server listens; false (with error) if it cannot.
    bool begin(std::string& error) {
        thread = std::thread([this] { run(); });
        auto ports = ready.get_future().get();
        error = startError;
        servicePort = ports.first;
        mapperPort = ports.second;
        return error.empty();
    }

    uint16_t servicePort = 0;
    uint16_t mapperPort = 0;

    // The number of open connections, read on the server's thread.
    size_t connections() {
        auto count = std::make_shared<std::promise<size_t>>();
        auto answer = count->get_future();
        QMetaObject::invokeMethod(
            server, [this, count] { count->set_value(server->connectionCount()); },
            Qt::QueuedConnection);
        return answer.get();
    }

private:
    void run() {
        // The loop first: it gives this thread the event dispatcher that the server's sockets
        // need.
        QEventLoop events;
        TranslationServer local(config, *engines);
        std::string error;
        if (!local.start(error)) {
            startError = error;
            ready.set_value({0, 0});
            return;
        }
        server = &local;
        loop = &events;
        ready.set_value({local.servicePort(), local.mapperPort()});
        events.exec();
        // The quit was posted from the main thread; its wake-up of this thread's dispatcher
        // is over before the dispatcher goes away with the thread.
        quitPosted.get_future().wait();
        local.stop();
    }

    ServerConfig config;
    std::shared_ptr<EngineSet> engines;
    TranslationServer* server = nullptr;
    QEventLoop* loop = nullptr;
    std::promise<std::pair<uint16_t, uint16_t>> ready;
    std::promise<void> quitPosted;
    std::string startError;
    std::thread thread;
};

inline ServerConfig loopbackConfig() {
    ServerConfig config;
    config.listenAddress = "127.0.0.1";
    config.port = 0;
    config.mapperPort = 0;
    config.warmUp = false;
    return config;
}
