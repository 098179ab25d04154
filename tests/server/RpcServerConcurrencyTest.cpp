#include "RawRpcPeer.h"
#include "ServerThread.h"

#include "translation/rpc/TranslateStub.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Replies are written by the engines' worker threads, many at once: each connection must get
// exactly its own replies, whole and in the order it asked.

namespace {

// Gives every text back as it came, in every direction, so a reply shows which call it answers.
class EchoEngine : public TranslationEngine {
public:
    std::string name() const override { return "echo"; }
    bool serves(int32_t) const override { return true; }
    EngineResult translate(int32_t, const std::string& text) override {
        return EngineResult::success(text);
    }
};

// The text of call `call` on connection `client`; every third one needs several fragments.
std::string textOf(int client, int call) {
    const std::string word = "c" + std::to_string(client) + "n" + std::to_string(call);
    std::string text = word;
    for (int i = 0; call % 3 == 0 && i < 300; ++i)
        text += " " + word;
    return text;
}

rpc::Pdu requestFor(int client, int call) {
    const std::string text = textOf(client, call);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return rpc::makeRequest(uint32_t(call + 2), 0, translateOpnum,
                            encodeTranslateRequest({}, client % 10, bytes));
}

// Reads one whole reply (all its fragments); an empty string says what went wrong.
std::string receiveReply(RawRpcPeer& peer, uint32_t callId, std::string& problem) {
    std::vector<uint8_t> stub;
    for (;;) {
        const auto pdu = peer.receive(10'000);
        if (!pdu || pdu->header.type != rpc::PduType::Response) {
            problem = "no response";
            return {};
        }
        if (pdu->header.callId != callId) {
            problem = "call " + std::to_string(pdu->header.callId) + " answered in place of " +
                      std::to_string(callId);
            return {};
        }
        const auto& part = std::get<rpc::ResponseBody>(pdu->body).stub;
        stub.insert(stub.end(), part.begin(), part.end());
        if (pdu->header.flags & rpc::PfcLastFrag)
            break;
    }
    const auto reply = decodeTranslateResponse(stub, rpc::DataRepresentation::littleEndian());
    if (!reply || !reply->text) {
        problem = "a reply that does not decode";
        return {};
    }
    return reply->text->substr(0, reply->text->find('\0'));
}

// One client: binds with the smallest fragments, keeps two calls out at a time, and checks each
// reply against its own call.
std::string runClient(uint16_t port, int client, int calls) {
    RawRpcPeer peer;
    if (!peer.connectTo(port))
        return "cannot connect";
    peer.send(rpc::makeBind(1, translationServiceInterface(), rpc::minimumFragmentSize,
                            rpc::minimumFragmentSize));
    const auto ack = peer.receive();
    if (!ack || ack->header.type != rpc::PduType::BindAck)
        return "no bind_ack";
    peer.send(requestFor(client, 0));
    for (int call = 0; call < calls; ++call) {
        if (call + 1 < calls)
            peer.send(requestFor(client, call + 1)); // sent before the last reply came
        std::string problem;
        const std::string text = receiveReply(peer, uint32_t(call + 2), problem);
        if (!problem.empty())
            return problem;
        if (text != textOf(client, call))
            return "call " + std::to_string(call) + " got someone else's text";
    }
    return {};
}

TEST(RpcServerConcurrency, ManyConnectionsGetTheirOwnRepliesInOrder) {
    auto engines = std::make_shared<EngineSet>();
    engines->use(std::make_shared<EchoEngine>(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ServerThread server(loopbackConfig(), engines);
    std::string error;
    ASSERT_TRUE(server.begin(error)) << error;

    constexpr int kClients = 24, kCalls = 40;
    std::vector<std::string> problems(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back([&, client] {
            problems[size_t(client)] = runClient(server.servicePort, client, kCalls);
        });
    for (std::thread& thread : clients)
        thread.join();
    for (int client = 0; client < kClients; ++client)
        EXPECT_EQ(problems[size_t(client)], "") << "client " << client;
}

} // namespace
