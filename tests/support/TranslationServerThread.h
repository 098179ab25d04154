#pragma once

#include "server/EngineSet.h"
#include "server/ServerConfig.h"
#include "server/TranslationServer.h"

#include <QThread>

#include <cstdio>
#include <future>
#include <memory>
#include <string>

namespace testsupport {

// The project's translation server with its own event loop on a thread of its own, on free
// loopback ports. Users link the translation server library.
class TranslationServerThread : public QThread {
public:
    explicit TranslationServerThread(std::shared_ptr<EngineSet> engines, int queueLimit = 0)
        : engines(std::move(engines)), queueLimit(queueLimit) {}
    ~TranslationServerThread() override {
        quit();
        wait();
    }
    // Starts the server; returns its service port, 0 when it could not listen.
    quint16 Start() {
        start();
        return ready.get_future().get();
    }

protected:
    void run() override {
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.port = 0;
        config.mapperPort = 0;
        config.warmUp = false;
        if (queueLimit > 0)
            config.queueLimit = queueLimit;
        TranslationServer server(config, *engines);
        std::string error;
        if (!server.start(error)) {
            std::fprintf(stderr, "translation server: %s\n", error.c_str());
            ready.set_value(0);
            return;
        }
        ready.set_value(server.servicePort());
        exec();
        server.stop();
    }

private:
    std::shared_ptr<EngineSet> engines;
    int queueLimit = 0;
    std::promise<quint16> ready;
};

} // namespace testsupport
