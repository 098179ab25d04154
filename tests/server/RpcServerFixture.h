#pragma once

#include "RawRpcPeer.h"
#include "ServerThread.h"

#include "server/PhraseTableEngine.h"
#include "translation/TranslationClient.h"
#include "translation/rpc/TranslateStub.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The project's server on a thread of its own with a phrase table for directions 0 to 9, for the
// suites that talk to it through the project's client and through raw PDUs. The fixture is
// shared by several files, so it lives outside any anonymous namespace.

inline constexpr const char* kServerPhrases = "en-es\tHello\tHola\n"
                                              "es-en\tHola\tHello\n"
                                              "en-fr\tHello\tBonjour\n"
                                              "en-fr\tHi\tSalut\n"
                                              "fr-en\tBonjour\tHello\n"
                                              "en-it\tHello\tCiao\n"
                                              "it-en\tCiao\tHello\n"
                                              "en-de\tHello\tHallo\n"
                                              "de-en\tHallo\tHello\n"
                                              "en-pt\tHello\tOl\xc3\xa1\n"
                                              "pt-en\tOl\xc3\xa1\tHello\n";

// Direction 0 is held until released, direction 1 answers at once: shows that a slow engine
// call holds up nobody else.
class GateEngine : public TranslationEngine {
public:
    std::string name() const override { return "gate"; }
    bool serves(int32_t direction) const override { return direction == 0 || direction == 1; }
    EngineResult translate(int32_t direction, const std::string& text) override {
        if (direction == 0) {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        }
        return EngineResult::success("<" + text + ">");
    }

    // True once a call of direction 0 is held in the engine (within the time given).
    bool AwaitHeldCall(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [this] { return held; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool open = false;
};

inline std::vector<uint8_t> hex(const char* text) {
    const QByteArray bytes = QByteArray::fromHex(text);
    return {bytes.begin(), bytes.end()};
}

class RpcServer : public testing::Test {
protected:
    void SetUp() override { startWith(loopbackConfig()); }

    void startWith(ServerConfig config, bool gated = false) {
        server.reset();
        std::string error;
        auto engines = std::make_shared<EngineSet>();
        auto table =
            std::shared_ptr<PhraseTableEngine>(PhraseTableEngine::parse(kServerPhrases, error));
        ASSERT_TRUE(table) << error;
        engines->use(table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        if (gated)
            engines->use(gate, {0, 1});
        server = std::make_unique<ServerThread>(std::move(config), engines);
        ASSERT_TRUE(server->begin(error)) << error;
    }

    void TearDown() override {
        gate->Release();
        server.reset();
    }

    std::unique_ptr<CTranslationClient> client() {
        rpc::RpcOptions options;
        options.endpointMapperPort = server->mapperPort;
        options.replyTimeout = std::chrono::milliseconds(10'000);
        auto made = std::make_unique<CTranslationClient>(options);
        TranslationServerSetting setting{[](std::string& host) {
                                             host = "127.0.0.1";
                                             return true;
                                         },
                                         [](const std::string&) { return true; }};
        EXPECT_EQ(made->BindTranslationServer(setting), 0u);
        return made;
    }

    // A raw connection bound to TranslationService with context 0.
    void bind(RawRpcPeer& peer, uint16_t maxFrag = 4280) {
        EXPECT_TRUE(peer.connectTo(server->servicePort));
        peer.send(rpc::makeBind(1, translationServiceInterface(), maxFrag, maxFrag));
        const auto ack = peer.receive();
        EXPECT_TRUE(ack && ack->header.type == rpc::PduType::BindAck);
    }

    std::shared_ptr<GateEngine> gate = std::make_shared<GateEngine>();
    std::unique_ptr<ServerThread> server;
};
