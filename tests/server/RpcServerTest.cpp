#include "RawRpcPeer.h"
#include "ServerThread.h"

#include "server/PhraseTableEngine.h"
#include "server/ServerStatus.h"
#include "translation/TranslateStub.h"
#include "translation/TranslationClient.h"
#include "translation/rpc/EndpointTower.h"
#include "translation/rpc/EptMap.h"
#include "translation/rpc/NdrWriter.h"
#include "translation/rpc/RpcStatus.h"

#include <QByteArray>

#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

const char* const phrases = "en-es\tHello\tHola\n"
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

// Direction 0 waits until released, direction 1 answers at once: shows that a slow engine
// call holds up nobody else.
class GateEngine : public TranslationEngine {
public:
    std::string name() const override { return "gate"; }
    bool serves(int32_t direction) const override { return direction == 0 || direction == 1; }
    EngineResult translate(int32_t direction, const std::string& text) override {
        if (direction == 0)
            while (!open)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return EngineResult::success("<" + text + ">");
    }
    std::atomic<bool> open = false;
};

std::vector<uint8_t> hex(const char* text) {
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
        auto table = std::shared_ptr<PhraseTableEngine>(PhraseTableEngine::parse(phrases, error));
        ASSERT_TRUE(table) << error;
        engines->use(table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        if (gated)
            engines->use(gate, {0, 1});
        server = std::make_unique<ServerThread>(std::move(config), engines);
        ASSERT_TRUE(server->begin(error)) << error;
    }

    void TearDown() override {
        gate->open = true;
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

struct DirectionRow {
    int32_t direction;
    const char* text;
    const char* translation;
};

class RpcServerDirections : public RpcServer, public testing::WithParamInterface<DirectionRow> {};

TEST_P(RpcServerDirections, ProjectClientTranslatesThroughTheEndpointMapper) {
    const auto translator = client();
    EXPECT_EQ(translator->GetTranslation(GetParam().direction, GetParam().text),
              GetParam().translation);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RpcServerDirections,
    testing::Values(DirectionRow{0, "Hello", "Hola"}, DirectionRow{1, "Hola", "Hello"},
                    DirectionRow{2, "Hello", "Bonjour"}, DirectionRow{3, "Bonjour", "Hello"},
                    DirectionRow{4, "Hello", "Ciao"}, DirectionRow{5, "Ciao", "Hello"},
                    DirectionRow{6, "Hello", "Hallo"}, DirectionRow{7, "Hallo", "Hello"},
                    DirectionRow{8, "Hello", "Ol\xc3\xa1"},
                    DirectionRow{9, "Ol\xc3\xa1", "Hello"}));

TEST_F(RpcServer, FailuresAreStatusesTheClientShows) {
    const auto translator = client();
    EXPECT_EQ(translator->GetTranslation(12, "Hello"), "Translation Error = 87\n");
    EXPECT_EQ(translator->GetTranslation(0, ""), "");
    EXPECT_EQ(translator->GetTranslation(0, "bob: Hello"), "bob: Hola");
}

// The bytes python3-impacket sent (bind and request for direction 2, "Hi") and the reply stub
// it must get back: length 6, referent, max count 6, "Salut\0", two bytes of padding, status 0.
TEST_F(RpcServer, AnswersTheReferenceVectorsByteForByte) {
    RawRpcPeer peer;
    ASSERT_TRUE(peer.connectTo(server->servicePort));
    peer.send(hex("05000b03100000004800000001000000b810b8100000000001000000000001005038cd15ca28ce11"
                  "a4e800bb006116cd01000000045d888aeb1cc9119fe808002b10486002000000"));
    const auto ack = peer.receive();
    ASSERT_TRUE(ack && ack->header.type == rpc::PduType::BindAck);
    const auto& ackBody = std::get<rpc::BindAckBody>(ack->body);
    ASSERT_EQ(ackBody.results.size(), 1u);
    EXPECT_EQ(ackBody.results[0].result, rpc::Acceptance);
    EXPECT_EQ(ackBody.secondaryAddress, std::to_string(server->servicePort));
    peer.send(
        hex("05000003100000007800000001000000600000000000010000000000000000000000000000000000"
            "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "00000000000000000000000000000000000000000000000002000000040000004869000004000000"));
    const auto response = peer.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    EXPECT_EQ(std::get<rpc::ResponseBody>(response->body).stub,
              hex("06000000000002000600000053616c757400000000000000"));
}

TEST_F(RpcServer, EndpointMapperAnswersOnlyForItsInterface) {
    RawRpcPeer peer;
    ASSERT_TRUE(peer.connectTo(server->mapperPort));
    peer.send(rpc::makeBind(1, rpc::endpointMapperInterface(), 4280, 4280));
    ASSERT_TRUE(peer.receive());
    auto ask = [&](const rpc::SyntaxId& interface) {
        rpc::EptMapRequest request;
        request.tower = rpc::encodeTcpTower({interface, rpc::ndrTransferSyntax(), 0, 0, {}});
        request.maxTowers = 4;
        peer.send(rpc::makeRequest(2, 0, rpc::eptMapOpnum, rpc::encodeEptMapRequest(request)));
        const auto reply = peer.receive();
        EXPECT_TRUE(reply && reply->header.type == rpc::PduType::Response);
        return rpc::decodeEptMapResponse(std::get<rpc::ResponseBody>(reply->body).stub,
                                         reply->header.drep);
    };
    const auto found = ask(translationServiceInterface());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, 0u);
    ASSERT_EQ(found->towers.size(), 1u);
    const auto tower = rpc::decodeTcpTower(found->towers[0]);
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->port, server->servicePort);
    EXPECT_EQ(tower->ipv4, (std::array<uint8_t, 4>{127, 0, 0, 1}));
    auto other = translationServiceInterface();
    other.versionMajor = 2;
    const auto missing = ask(other);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, rpc::nca::eptNotRegistered);
    EXPECT_TRUE(missing->towers.empty());
}

TEST_F(RpcServer, BindAndAlterContextAcceptOnlyWhatIsServed) {
    RawRpcPeer peer;
    ASSERT_TRUE(peer.connectTo(server->servicePort));
    rpc::Pdu bind = rpc::makeBind(
        1, rpc::SyntaxId{rpc::Uuid::fromString("12345678-1234-1234-1234-123456789abc"), 1, 0}, 4280,
        4280);
    auto& contexts = std::get<rpc::BindBody>(bind.body).contexts;
    contexts.push_back(
        {1,
         translationServiceInterface(),
         {rpc::SyntaxId{rpc::Uuid::fromString("71710533-beba-4937-8319-b5dbef9ccc36"), 1, 0}}});
    peer.send(bind);
    auto ack = peer.receive();
    ASSERT_TRUE(ack && ack->header.type == rpc::PduType::BindAck);
    const auto& results = std::get<rpc::BindAckBody>(ack->body).results;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].result, rpc::ProviderRejection);
    EXPECT_EQ(results[0].reason, rpc::AbstractSyntaxNotSupported);
    EXPECT_EQ(results[1].result, rpc::ProviderRejection);
    EXPECT_EQ(results[1].reason, rpc::TransferSyntaxesNotSupported);

    // Nothing is bound yet: a request on context 0 is a fault, not a crash.
    peer.send(rpc::makeRequest(2, 0, translateOpnum,
                               encodeTranslateRequest({}, 0, std::vector<uint8_t>{'x', 0, 0, 0})));
    auto fault = peer.receive();
    ASSERT_TRUE(fault && fault->header.type == rpc::PduType::Fault);
    EXPECT_EQ(std::get<rpc::FaultBody>(fault->body).status, rpc::nca::unknownInterface);

    rpc::Pdu alter =
        rpc::makeBind(3, translationServiceInterface(), 4280, 4280, rpc::PduType::AlterContext);
    std::get<rpc::BindBody>(alter.body).contexts[0].contextId = 7;
    peer.send(alter);
    auto altered = peer.receive();
    ASSERT_TRUE(altered && altered->header.type == rpc::PduType::AlterContextResp);
    EXPECT_EQ(std::get<rpc::BindAckBody>(altered->body).results.at(0).result, rpc::Acceptance);
    peer.send(rpc::makeRequest(
        4, 7, translateOpnum,
        encodeTranslateRequest({}, 0, std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', 0, 0, 0})));
    auto response = peer.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    const auto reply = decodeTranslateResponse(std::get<rpc::ResponseBody>(response->body).stub,
                                               response->header.drep);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->length, 5u);
    EXPECT_EQ(reply->text, std::string("Hola\0", 5));
}

TEST_F(RpcServer, UnknownOperationIsAFaultThatDidNotExecute) {
    RawRpcPeer peer;
    bind(peer);
    peer.send(rpc::makeRequest(2, 0, 9, {}));
    const auto fault = peer.receive();
    ASSERT_TRUE(fault && fault->header.type == rpc::PduType::Fault);
    EXPECT_EQ(std::get<rpc::FaultBody>(fault->body).status, rpc::nca::opRangeError);
    EXPECT_TRUE(fault->header.flags & rpc::PfcDidNotExecute);
    // Stub data that does not decode is a fault too, and the connection stays usable.
    peer.send(rpc::makeRequest(3, 0, translateOpnum, {1, 2, 3}));
    const auto bad = peer.receive();
    ASSERT_TRUE(bad && bad->header.type == rpc::PduType::Fault);
    EXPECT_EQ(std::get<rpc::FaultBody>(bad->body).status, rpc::status::badStubData);
}

TEST_F(RpcServer, ReassemblesFragmentsBothWays) {
    RawRpcPeer peer;
    bind(peer, rpc::minimumFragmentSize);
    // 3000 "Hello "s do not fit one fragment either way.
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "Hello ";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(bytes.size() + 4, 0);
    const auto stub = encodeTranslateRequest({}, 0, bytes);
    const size_t pieces = 3, size = (stub.size() / pieces + 7) & ~size_t(7);
    for (size_t i = 0; i < pieces; ++i) {
        const size_t from = i * size, to = std::min(stub.size(), from + size);
        uint8_t flags = (i == 0 ? rpc::PfcFirstFrag : 0) | (i + 1 == pieces ? rpc::PfcLastFrag : 0);
        peer.send(rpc::makeRequest(2, 0, translateOpnum, {stub.begin() + from, stub.begin() + to},
                                   flags));
    }
    std::vector<uint8_t> answer;
    for (;;) {
        const auto response = peer.receive();
        ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
        EXPECT_LE(response->header.fragLength, rpc::minimumFragmentSize);
        const auto& part = std::get<rpc::ResponseBody>(response->body).stub;
        answer.insert(answer.end(), part.begin(), part.end());
        if (response->header.flags & rpc::PfcLastFrag)
            break;
    }
    const auto reply = decodeTranslateResponse(answer, rpc::DataRepresentation::littleEndian());
    ASSERT_TRUE(reply && reply->text);
    std::string expected;
    for (int i = 0; i < 500; ++i)
        expected += "Hola ";
    expected.back() = '\0'; // the blank at the end is kept apart and comes back as it was
    expected.insert(expected.size() - 1, " ");
    EXPECT_EQ(*reply->text, expected);
}

TEST_F(RpcServer, BigEndianRequestIsUnderstood) {
    RawRpcPeer peer;
    bind(peer);
    rpc::NdrWriter out(rpc::DataRepresentation::bigEndian());
    for (int i = 0; i < 20; ++i)
        out.writeU32(0);
    out.writeU32(2);
    out.writeConformantBytes(std::vector<uint8_t>{'H', 'i', 0, 0});
    out.writeU32(4);
    rpc::Pdu request = rpc::makeRequest(2, 0, translateOpnum, out.take());
    request.header.drep = rpc::DataRepresentation::bigEndian();
    peer.send(request);
    const auto response = peer.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    const auto reply = decodeTranslateResponse(std::get<rpc::ResponseBody>(response->body).stub,
                                               response->header.drep);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, std::string("Salut\0", 6));
}

// Each row is something a broken or hostile client sends on a bound connection; the server
// must close that connection and go on serving everyone else.
struct HostileRow {
    const char* name;
    std::vector<uint8_t> bytes;
    bool closeAfterSending; // the client hangs up right after
};

class RpcServerHostile : public RpcServer, public testing::WithParamInterface<HostileRow> {};

std::vector<uint8_t> requestBytes(uint8_t flags, uint32_t callId = 9, size_t stubSize = 96) {
    return rpc::encodePdu(
        rpc::makeRequest(callId, 0, translateOpnum, std::vector<uint8_t>(stubSize, 0), flags));
}

std::vector<uint8_t> responseFromClient() {
    rpc::Pdu pdu;
    pdu.header.type = rpc::PduType::Response;
    pdu.body = rpc::ResponseBody{};
    return rpc::encodePdu(pdu);
}

std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> withFragLength(std::vector<uint8_t> bytes, uint16_t length) {
    bytes[8] = uint8_t(length);
    bytes[9] = uint8_t(length >> 8);
    return bytes;
}

TEST_P(RpcServerHostile, ClosesOnlyThatConnection) {
    RawRpcPeer bystander;
    bind(bystander);
    RawRpcPeer hostile;
    bind(hostile);
    hostile.send(GetParam().bytes);
    if (GetParam().closeAfterSending)
        hostile.socket.abort();
    else
        EXPECT_TRUE(hostile.closedByServer());
    bystander.send(rpc::makeRequest(
        5, 0, translateOpnum,
        encodeTranslateRequest({}, 0, std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', 0, 0, 0})));
    const auto response = bystander.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    EXPECT_EQ(decodeTranslateResponse(std::get<rpc::ResponseBody>(response->body).stub,
                                      response->header.drep)
                  ->text,
              std::string("Hola\0", 5));
    EXPECT_EQ(client()->GetTranslation(0, "Hello"), "Hola");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RpcServerHostile,
    testing::Values(HostileRow{"notRpc",
                               {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.',
                                '1', '\r', '\n'},
                               false},
                    HostileRow{"fragLengthBelowHeader", withFragLength(requestBytes(3), 8), false},
                    HostileRow{"absurdFragLength", withFragLength(requestBytes(3), 65535), false},
                    HostileRow{"bodyShorterThanItsHeader",
                               withFragLength(requestBytes(3, 9, 0), 18), false},
                    HostileRow{"middleFragmentFirst", requestBytes(0), false},
                    HostileRow{"responseFromClient", responseFromClient(), false},
                    HostileRow{"truncatedThenGone", truncated(requestBytes(3), 40), true},
                    HostileRow{"firstFragmentThenGone", requestBytes(rpc::PfcFirstFrag), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Seeded random PDUs: a plausible header (version 5, any type, flags and length) and random
// bytes after it, on a bound connection. Whatever the server makes of them, it stays up.
TEST_F(RpcServer, RandomPdusNeverHurtTheServer) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 60; ++round) {
        RawRpcPeer peer;
        bind(peer);
        std::vector<uint8_t> bytes(16 + random() % 300);
        for (auto& byte : bytes)
            byte = uint8_t(random());
        bytes[0] = 5;
        bytes[1] = 0;
        bytes[2] = uint8_t(random() % 20);
        bytes[4] = 0x10;
        if (round % 2 == 0) {
            bytes[8] = uint8_t(bytes.size());
            bytes[9] = uint8_t(bytes.size() >> 8);
        }
        peer.send(bytes);
        peer.receive(50);
    }
    EXPECT_EQ(client()->GetTranslation(0, "Hello"), "Hola");
}

TEST_F(RpcServer, OversizeRequestAcrossFragmentsClosesTheConnection) {
    RawRpcPeer peer;
    bind(peer);
    peer.send(requestBytes(rpc::PfcFirstFrag, 9, 4000));
    for (int i = 0; i < 20 && peer.socket.state() == QAbstractSocket::ConnectedState; ++i)
        peer.send(requestBytes(0, 9, 4000));
    EXPECT_TRUE(peer.closedByServer());
}

TEST_F(RpcServer, SilentClientIsClosedAfterTheIdleTime) {
    ServerConfig config = loopbackConfig();
    config.idleTimeout = std::chrono::seconds(1);
    startWith(config);
    RawRpcPeer silent;
    ASSERT_TRUE(silent.connectTo(server->servicePort));
    RawRpcPeer halfHeader;
    ASSERT_TRUE(halfHeader.connectTo(server->servicePort));
    halfHeader.send(std::vector<uint8_t>{5, 0, 11});
    EXPECT_EQ(client()->GetTranslation(0, "Hello"), "Hola");
    EXPECT_TRUE(silent.closedByServer(4000));
    EXPECT_TRUE(halfHeader.closedByServer(4000));
}

TEST_F(RpcServer, SlowEngineCallHoldsUpNobodyElse) {
    startWith(loopbackConfig(), true);
    auto slowClient = client();
    std::string slowAnswer;
    std::thread slow([&] { slowAnswer = slowClient->GetTranslation(0, "wait"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(client()->GetTranslation(1, "now"), "<now>");
    RawRpcPeer other;
    bind(other);
    other.send(rpc::makeRequest(2, 0, 9, {}));
    EXPECT_TRUE(other.receive());
    gate->open = true;
    slow.join();
    EXPECT_EQ(slowAnswer, "<wait>");
}

TEST_F(RpcServer, TwoHundredConnectionsAtOnceWhileOthersAreServed) {
    std::vector<std::unique_ptr<RawRpcPeer>> crowd;
    for (int i = 0; i < 200; ++i) {
        crowd.push_back(std::make_unique<RawRpcPeer>());
        ASSERT_TRUE(crowd.back()->connectTo(i % 2 ? server->servicePort : server->mapperPort));
        if (i % 3 == 0)
            crowd.back()->send(std::vector<uint8_t>{5, 0, 11, 3}); // a header begun, never ended
    }
    const auto translator = client();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(translator->GetTranslation(0, "Hello"), "Hola");
    EXPECT_GE(server->connections(), 200u);
    crowd.clear();
    EXPECT_EQ(translator->GetTranslation(2, "Hello"), "Bonjour");
}

TEST_F(RpcServer, ConnectionLimitTurnsNewClientsAway) {
    ServerConfig config = loopbackConfig();
    config.maxConnections = 2;
    startWith(config);
    RawRpcPeer first, second;
    bind(first);
    bind(second);
    RawRpcPeer third;
    ASSERT_TRUE(third.connectTo(server->servicePort));
    EXPECT_TRUE(third.closedByServer());
    second.socket.abort();
    second.socket.waitForDisconnected(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawRpcPeer fourth;
    bind(fourth);
    EXPECT_EQ(fourth.socket.state(), QAbstractSocket::ConnectedState);
}

} // namespace
