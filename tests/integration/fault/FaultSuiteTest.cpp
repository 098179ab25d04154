// Hostile peers against the whole client, one misbehaviour per row: a scripted IRC server and a
// scripted translation server, against the real window (offscreen), the real engine and the
// real translation client. After every case the client answers a server PING within 2 s, shows
// the next normal message, and its memory stayed bounded; a case that ends the connection ends
// it with a clear message, and the user logs on again.
#include "FaultClient.h"

#include "display/LineOrigin.h"
#include "translation/rpc/RpcStatus.h"

#include <QRandomGenerator>

#include <functional>

namespace {

using testsupport::RpcPeer;
using testsupport::WaitFor;

// Growth of resident memory a case may cause; a client that kept a hostile flood would go far
// beyond.
constexpr long kMaxGrowthKiB = 96 * 1024;

struct IrcCase {
    const char* name;
    std::function<void(FaultClient&)> attack;
    bool endsConnection;
};

void PrintTo(const IrcCase& row, std::ostream* os) {
    *os << row.name;
}

QByteArray Garbage() {
    QRandomGenerator random(1234);
    QByteArray bytes;
    for (int i = 0; i < 64 * 1024; ++i) {
        const quint32 pick = random.bounded(40);
        bytes.append(pick == 0   ? '\n'
                     : pick == 1 ? '\0'
                     : pick == 2 ? '\r'
                                 : char(random.bounded(256)));
    }
    return bytes + "\r\n";
}

QByteArray Params(const QByteArray& head, int count, const QByteArray& tail = {}) {
    QByteArray line = head;
    for (int i = 0; i < count; ++i)
        line += " p";
    return line + tail;
}

const std::vector<IrcCase> kIrcCases = {
    {"closes_mid_line",
     [](FaultClient& c) {
         c.peer.sendRaw(":bob!b@h PRIVMSG #plain :half a li");
         c.peer.closeClient();
     },
     true},
    {"silent_after_logging_on",
     [](FaultClient& c) {
         c.answerPings = false; // the client pings, hears nothing, and gives up
     },
     true},
    {"silent_from_accepting_on",
     [](FaultClient& c) {
         c.view->Control()->Disconnect();
         ASSERT_TRUE(c.peer.waitForClientGone());
         c.view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(c.peer.port()), "alice",
                                            CVariant::String("alice"), CVariant::String("Alice"),
                                            CVariant());
         ASSERT_TRUE(c.peer.waitForClient()); // and never a word back
     },
     true},
    {"megabyte_line_without_end", [](FaultClient& c) { c.peer.sendRaw(QByteArray(1 << 20, 'x')); },
     true},
    {"garbage_and_nul_bytes", [](FaultClient& c) { c.peer.sendRaw(Garbage()); }, false},
    {"ten_thousand_parameters",
     [](FaultClient& c) {
         c.peer.send(Params(":bob!b@h PRIVMSG #plain", 10000));
         c.peer.send(Params(":irc.test.local 005 alice", 10000, " :are supported"));
         c.peer.send(Params(":bob!b@h MODE #plain +v", 10000));
     },
     false},
    {"own_nickname_renamed_to_600_bytes",
     [](FaultClient& c) {
         c.peer.send(":alice!alice@127.0.0.1 NICK :" + QByteArray(600, 'n'));
         ASSERT_TRUE(c.peer.sync(2000));
         c.peer.takeNew();
         c.view->Input()->setPlainText(QStringLiteral("a whole typed line"));
         c.commands.Run(ID_SEND);
         ASSERT_TRUE(c.peer.waitForLine("PRIVMSG #plain :a whole typed line"));
     },
     false},
    {"joins_for_rooms_never_asked_for",
     [](FaultClient& c) {
         const int tabs = c.view->State().LastTab();
         for (int i = 0; i < 1000; ++i) {
             c.peer.send(":alice!alice@127.0.0.1 JOIN :#stray" + QByteArray::number(i));
             c.peer.send(":bob!b@h JOIN :#stray" + QByteArray::number(i));
         }
         ASSERT_TRUE(c.peer.sync(5000));
         EXPECT_EQ(c.view->State().LastTab(), tabs);
     },
     false},
    {"ctcp_flood",
     [](FaultClient& c) {
         c.peer.takeNew();
         for (int i = 0; i < 200; ++i)
             c.peer.send(":mallory!m@h PRIVMSG alice :\x01VERSION\x01");
         ASSERT_TRUE(c.peer.sync(5000));
         const QList<QByteArray> sent = c.peer.takeNew();
         EXPECT_LE(
             std::count_if(sent.begin(), sent.end(),
                           [](const QByteArray& l) { return l.startsWith("NOTICE mallory"); }),
             2);
     },
     false},
};

class HostileIrcServer : public FaultClient, public testing::WithParamInterface<IrcCase> {};

TEST_P(HostileIrcServer, ClientSurvivesAndCarriesOn) {
    const IrcCase& row = GetParam();
    const long before = RssKiB();
    row.attack(*this);
    if (row.endsConnection) {
        ASSERT_TRUE(WaitFor(
            [this] { return view->State().IsConnection(ConnectionState::Disconnected); }, 10000));
        ASSERT_FALSE(messages.empty()) << "the user was not told why the connection ended";
        EXPECT_NE(messages.back().find("onnection"), std::string::npos) << messages.back();
        answerPings = true;
        ASSERT_TRUE(peer.waitForClientGone());
        LogOnAndEnter();
        ASSERT_TRUE(plain != nullptr);
    }
    EXPECT_TRUE(peer.sync(2000)) << "no answer to a PING within 2 s";
    peer.send(":bob!b@h PRIVMSG #plain :the next normal message");
    EXPECT_TRUE(Shows(plain->history, "<bob says>\tthe next normal message"));
    EXPECT_LT(RssKiB() - before, kMaxGrowthKiB);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileIrcServer, testing::ValuesIn(kIrcCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TranslationCase {
    const char* name;
    testsupport::ScriptedRpcServer::Handler script;
};

void PrintTo(const TranslationCase& row, std::ostream* os) {
    *os << row.name;
}

// A script that binds, reads the first request and answers it as told; then waits a little
// for the client to go (it keeps a connection whose call failed cleanly).
testsupport::ScriptedRpcServer::Handler
AfterRequest(std::function<void(RpcPeer&, uint32_t)> answer) {
    return [answer](RpcPeer& peer) {
        if (!peer.acceptBind())
            return;
        rpc::Pdu first;
        if (!peer.readRequest(&first))
            return;
        answer(peer, first.header.callId);
        peer.readRaw(2500);
    };
}

const std::vector<TranslationCase> kTranslationCases = {
    {"reply_never_comes", AfterRequest([](RpcPeer&, uint32_t) {})},
    {"four_mebibyte_reply", AfterRequest([](RpcPeer& p, uint32_t id) {
         const std::vector<uint8_t> chunk(60000, 'z');
         for (int i = 0; i < 70; ++i)
             if (!p.send(RpcPeer::response(id, chunk, i == 0 ? rpc::PfcFirstFrag : 0)))
                 return;
     })},
    {"length_of_two_to_the_31st", AfterRequest([](RpcPeer& p, uint32_t id) {
         p.send(RpcPeer::response(
             id, {0, 0, 0, 0x80, 0, 0, 2, 0, 0, 0, 0, 0x80, 'x', 0, 0, 0, 0, 0, 0, 0}));
     })},
    {"reset_mid_reply", AfterRequest([](RpcPeer& p, uint32_t id) {
         TranslateReply reply;
         reply.text = std::string(200, 'r') + '\0';
         reply.length = uint32_t(reply.text->size());
         auto bytes = rpc::encodePdu(RpcPeer::response(id, encodeTranslateResponse(reply)));
         bytes.resize(bytes.size() / 2);
         p.sendRaw(bytes);
         p.reset();
     })},
    {"bind_nak",
     [](RpcPeer& peer) {
         const auto bind = peer.read();
         rpc::Pdu nak;
         nak.header.type = rpc::PduType::BindNak;
         nak.header.callId = bind ? bind->header.callId : 0;
         nak.body = rpc::BindNakBody{rpc::NakReasonNotSpecified, {{5, 0}}};
         peer.send(nak);
         peer.readRaw(2500);
     }},
    {"fault_pdu", AfterRequest([](RpcPeer& p, uint32_t id) {
         p.send(RpcPeer::fault(id, rpc::nca::opRangeError));
     })},
};

class HostileTranslationServer : public FaultClient,
                                 public testing::WithParamInterface<TranslationCase> {};

// The line that needed the translation shows its original words marked as not translated (the
// reason is its tool tip); a room that needs no translation does not wait for it.
TEST_P(HostileTranslationServer, LineShowsTheErrorAndOtherRoomsFlow) {
    testsupport::ScriptedRpcServer server(GetParam().script);
    translation->BindTranslationServer(
        testsupport::fixedHost("127.0.0.1[" + std::to_string(server.port()) + "]"));
    const long before = RssKiB();
    peer.send(":bob!b@h PRIVMSG #t :hola");
    peer.send(":bob!b@h PRIVMSG #plain :meanwhile");
    EXPECT_TRUE(Shows(plain->history, "<bob says>\tmeanwhile"));
    EXPECT_TRUE(Shows(translated->history, "<bob says>\t" + CLineOrigin::FailedText("hola")));
    EXPECT_TRUE(peer.sync(2000)) << "no answer to a PING within 2 s";
    peer.send(":bob!b@h PRIVMSG #plain :the next normal message");
    EXPECT_TRUE(Shows(plain->history, "<bob says>\tthe next normal message"));
    EXPECT_LT(RssKiB() - before, kMaxGrowthKiB);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTranslationServer, testing::ValuesIn(kTranslationCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
