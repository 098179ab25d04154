#include "RpcServerFixture.h"
#include "support/WaitFor.h"

#include "translation/rpc/RpcStatus.h"

#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <thread>

// The server against broken, hostile, silent, slow and many clients: whatever one does, the
// others go on being served.

namespace {

// Each row is something a broken or hostile client sends on a bound connection; the server
// must close that connection and go on serving everyone else.
struct HostileRow {
    const char* name;
    std::vector<uint8_t> bytes;
    bool closeAfterSending; // the client hangs up right after
};

void PrintTo(const HostileRow& row, std::ostream* os) {
    *os << row.name;
}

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
        // Once the server has closed its end it has read the bytes, whatever it made of them.
        EXPECT_TRUE(peer.hangUp()) << "round " << round;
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
    config.idleTimeout = std::chrono::milliseconds(300);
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

TEST_F(RpcServer, IdleTimeIsCountedOnlyAfterTheLastCall) {
    ServerConfig config = loopbackConfig();
    config.idleTimeout = std::chrono::milliseconds(300);
    startWith(config, true);
    RawRpcPeer peer;
    bind(peer);
    const std::vector<uint8_t> text{'w', 'a', 'i', 't', 0};
    peer.send(rpc::makeRequest(2, 0, translateOpnum, encodeTranslateRequest({}, 0, text)));
    ASSERT_TRUE(gate->AwaitHeldCall());
    // A call held longer than the idle time keeps its connection: its answer still arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    gate->Release();
    const auto reply = peer.receive();
    ASSERT_TRUE(reply && reply->header.type == rpc::PduType::Response);
    // Silent after its answer, it is closed once the idle time has passed.
    EXPECT_TRUE(peer.closedByServer(4000));
}

TEST_F(RpcServer, SlowEngineCallHoldsUpNobodyElse) {
    startWith(loopbackConfig(), true);
    auto slowClient = client();
    std::string slowAnswer;
    std::thread slow([&] { slowAnswer = slowClient->GetTranslation(0, "wait"); });
    EXPECT_TRUE(gate->AwaitHeldCall());
    EXPECT_EQ(client()->GetTranslation(1, "now"), "<now>");
    RawRpcPeer other;
    bind(other);
    other.send(rpc::makeRequest(2, 0, 9, {}));
    EXPECT_TRUE(other.receive());
    gate->Release();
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

// Both limits, in all and per address, turn the next client away and free a place when a client
// leaves. (Every test client comes from 127.0.0.1, so the per-address limit is met first when it
// is the lower.)
class ConnectionLimit : public RpcServer, public testing::WithParamInterface<bool> {};

TEST_P(ConnectionLimit, TurnsNewClientsAwayUntilAPlaceIsFree) {
    ServerConfig config = loopbackConfig();
    if (GetParam())
        config.maxConnectionsPerAddress = 2;
    else
        config.maxConnections = 2;
    startWith(config);
    RawRpcPeer first, second;
    bind(first);
    bind(second);
    RawRpcPeer third;
    ASSERT_TRUE(third.connectTo(server->servicePort));
    EXPECT_TRUE(third.closedByServer());
    second.socket.abort();
    // The place is free once the server has seen the abort.
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->connections() == 1; }));
    RawRpcPeer fourth;
    bind(fourth);
    EXPECT_EQ(fourth.socket.state(), QAbstractSocket::ConnectedState);
}

INSTANTIATE_TEST_SUITE_P(Limits, ConnectionLimit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "perAddress" : "inAll");
                         });
} // namespace
