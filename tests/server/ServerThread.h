#pragma once

#include "server/EngineSet.h"
#include "server/ServerConfig.h"
#include "server/TranslationServer.h"

#include <QThread>

#include <future>
#include <memory>
#include <string>

// Runs a TranslationServer with its own event loop on a thread of its own, so that a test can
// use blocking clients on the main thread. Ports are 0 (any free one) on 127.0.0.1 unless the
// config says otherwise.
class ServerThread : public QThread {
public:
    ServerThread(ServerConfig config, std::shared_ptr<EngineSet> engines)
        : config(std::move(config)), engines(std::move(engines)) {}
    ~ServerThread() override {
        quit();
        wait();
    }

    // Starts the thread and waits until the server listens; false (with error) if it cannot.
    bool begin(std::string& error) {
        start();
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
        size_t count = 0;
        QMetaObject::invokeMethod(
            server, [&] { count = server->connectionCount(); }, Qt::BlockingQueuedConnection);
        return count;
    }

protected:
    void run() override {
        TranslationServer local(config, *engines);
        server = &local;
        std::string error;
        if (!local.start(error)) {
            startError = error;
            ready.set_value({0, 0});
            return;
        }
        ready.set_value({local.servicePort(), local.mapperPort()});
        exec();
        local.stop();
        server = nullptr;
    }

private:
    ServerConfig config;
    std::shared_ptr<EngineSet> engines;
    TranslationServer* server = nullptr;
    std::promise<std::pair<uint16_t, uint16_t>> ready;
    std::string startError;
};

inline ServerConfig loopbackConfig() {
    ServerConfig config;
    config.listenAddress = "127.0.0.1";
    config.port = 0;
    config.mapperPort = 0;
    config.warmUp = false;
    return config;
}
