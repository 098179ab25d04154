/*
 * Drives CTranslationClient end to end against ScriptedRpcServer scripts on loopback. It covers
 * the bytes the client sends, reply decoding in either byte order, and the status each server
 * misbehaviour or network failure turns into. It also covers connect and reply timeouts,
 * fragmentation in both directions, connection reuse and rebuilding, endpoint-mapper lookup,
 * concurrent callers and settings read from the registry store. Each test binds a client to a
 * host[port] or bare-host endpoint, calls GetTranslation and compares the returned string, which
 * is either the translation or TranslationErrorText of a status.
 */
#include "translation/TranslationClient.h"

#include "RpcVectors.h"
#include "ScriptedRpcServer.h"
#include "support/TempConfigHome.h"

#include "settings/Registry.h"
#include "settings/RegistryStore.h"
#include "translation/TranslationDirection.h"
#include "translation/rpc/RpcStatus.h"

#include <gtest/gtest.h>
#include <thread>

using testsupport::fixedHost;
using testsupport::RpcPeer;
using testsupport::ScriptedRpcServer;

namespace {

// Builds the host[port] endpoint string the client parses, always on loopback.
std::string endpointOf(const ScriptedRpcServer& server) {
    return "127.0.0.1[" + std::to_string(server.port()) + "]";
}

// A port on which nobody listens.
uint16_t closedPort() {
    // The probe server is destroyed when the function returns, so the returned port no longer has
    // a listener.
    ScriptedRpcServer probe([](RpcPeer&) {});
    return probe.port();
}

// Caps waits at 2 s to connect and 3 s for a reply so failing rows end quickly; the timeout tests
// shorten one of them further.
rpc::RpcOptions quickOptions() {
    rpc::RpcOptions options;
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.replyTimeout = std::chrono::milliseconds(3000);
    return options;
}

// Server scripts run on another thread, so requests are only touched under the mutex.
struct Recorded {
    std::mutex mutex;
    std::vector<TranslateRequest> requests;
};

// Records each decoded request, then answers with the given function. The handler keeps a
// reference to recorded, so the Recorded object must outlive the server; the test declares it
// first so it is destroyed last.
ScriptedRpcServer::Handler
recordingTranslator(Recorded& recorded,
                    std::function<TranslateReply(const TranslateRequest&)> reply) {
    return testsupport::translatingScript([&recorded, reply](const TranslateRequest& request) {
        std::lock_guard lock(recorded.mutex);
        recorded.requests.push_back(request);
        return reply(request);
    });
}

// The reply length is the text size, so no NUL terminator is sent unless the text contains one.
TranslateReply textReply(const std::string& text) {
    return {uint32_t(text.size()), text, 0};
}

} // namespace

struct EdgeRow {
    const char* name;
    std::string input;
    TranslateReply reply;
    std::string expected;
    // The padded size the request must carry for this input.
    uint32_t textSize;
};

// The reply rows trace the client's trimming. 'Hola' plus a NUL with length 5 yields 'Hola', and a
// NUL inside the text stops the result there. A null text yields an empty string even when the
// length says 9, and a server status yields the error text. On the sending side 'abc' becomes
// textSize 8, and both 4094 and 5000 bytes become 4096, the latter after cutting.
TEST(TranslationClient, EdgeCasesOfTheCall) {
    const std::string long4094(4094, 'x');
    const std::vector<EdgeRow> rows = {
        {"empty text", "", textReply(std::string("Hola\0", 5)), "Hola", 4},
        {"three bytes", "abc", textReply("ABC"), "ABC", 8},
        {"4094 bytes", long4094, textReply("long"), "long", 4096},
        {"5000 bytes are cut", std::string(5000, 'y'), textReply("cut"), "cut", 4096},
        {"referent 0", "Hi", {0, std::nullopt, 0}, "", 4},
        {"referent 0 with a length", "Hi", {9, std::nullopt, 0}, "", 4},
        {"no NUL within length", "Hi", textReply("Hello"), "Hello", 4},
        {"NUL inside", "Hi", textReply(std::string("Ab\0cd", 5)), "Ab", 4},
        {"server status", "Hi", {0, std::nullopt, 42}, "Translation Error = 42\n", 4},
    };
    for (const auto& row : rows) {
        Recorded recorded;
        // A new server and client per row keep the cache from answering inputs such as 'Hi' that
        // repeat across rows.
        ScriptedRpcServer server(recordingTranslator(recorded, [&](auto&) { return row.reply; }));
        CTranslationClient client(quickOptions());
        ASSERT_EQ(client.BindTranslationServer(fixedHost(endpointOf(server))), 0u);
        EXPECT_EQ(client.GetTranslation(FrenchToEnglish, row.input), row.expected) << row.name;
        std::lock_guard lock(recorded.mutex);
        ASSERT_EQ(recorded.requests.size(), 1u) << row.name;
        const TranslateRequest& sent = recorded.requests.front();
        EXPECT_EQ(sent.textSize, row.textSize) << row.name;
        EXPECT_EQ(sent.text.size(), row.textSize) << row.name;
        EXPECT_EQ(sent.direction, FrenchToEnglish) << row.name;
        EXPECT_EQ(sent.clientBlock, ClientBlock{}) << row.name;
        // The sent text must start with the input up to maxTextBytes and hold only zero bytes
        // after it.
        const size_t kept = std::min<size_t>(row.input.size(), CTranslationClient::maxTextBytes);
        EXPECT_EQ(sent.text.substr(0, kept), row.input.substr(0, kept)) << row.name;
        EXPECT_EQ(sent.text.find_first_not_of('\0', kept), std::string::npos) << row.name;
    }
}

// Compares the bind and request PDUs byte for byte with recorded vectors.
TEST(TranslationClient, SendsTheSameBytesAsTheIndependentImplementation) {
    std::vector<std::vector<uint8_t>> seen;
    std::mutex mutex;
    ScriptedRpcServer server([&](RpcPeer& peer) {
        // Runs the standard translating script, then copies every PDU this peer received.
        testsupport::translatingScript([](auto&) { return textReply("Salut"); })(peer);
        std::lock_guard lock(mutex);
        seen = peer.received;
    });
    {
        CTranslationClient client(quickOptions());
        client.BindTranslationServer(fixedHost(endpointOf(server)));
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, "Hi"), "Salut");
    }
    // The script returns when the client's connection closes, with everything it received.
    ASSERT_TRUE(server.awaitFinished(1));
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], testsupport::fromHex(testsupport::translateBindHex));
    auto request = testsupport::fromHex(testsupport::translateRequestHex);
    request[12] = seen[1][12]; // call ids are free to differ
    EXPECT_EQ(seen[1], request);
}

// The reply stub is encoded big-endian and the response header is marked big-endian, sent as one
// fragment with both first and last flags. The client must take the byte order from the header and
// return the same text.
TEST(TranslationClient, BigEndianReplyDecodesLikeLittleEndian) {
    ScriptedRpcServer server([](RpcPeer& peer) {
        peer.acceptBind();
        rpc::Pdu first;
        if (!peer.readRequest(&first))
            return;
        const auto big = rpc::DataRepresentation::bigEndian();
        peer.send(RpcPeer::response(first.header.callId,
                                    encodeTranslateResponse(textReply("Grande"), big),
                                    rpc::PfcFirstFrag | rpc::PfcLastFrag, big));
        peer.readRaw();
    });
    CTranslationClient client(quickOptions());
    client.BindTranslationServer(fixedHost(endpointOf(server)));
    EXPECT_EQ(client.GetTranslation(EnglishToSpanish, "Big"), "Grande");
}

// One scripted misbehaviour per row, and the status the caller sees.
struct FailureRow {
    const char* name;
    ScriptedRpcServer::Handler script;
    uint32_t status;
};

// Each row scripts one failure and names the status whose error text GetTranslation must return.
TEST(TranslationClient, FailuresBecomeTheirStatus) {
    using namespace rpc;
    // Runs the answer only after a successful bind and a first request, passing that request's
    // call id, then keeps reading until the client lets go.
    auto afterRequest = [](std::function<void(RpcPeer&, uint32_t callId)> answer) {
        return [answer](RpcPeer& peer) {
            if (!peer.acceptBind())
                return;
            Pdu first;
            if (!peer.readRequest(&first))
                return;
            answer(peer, first.header.callId);
            peer.readRaw();
        };
    };
    const std::vector<FailureRow> rows = {
        {"fault op range", afterRequest([](RpcPeer& p, uint32_t id) {
             // A fault with the operation-range code maps to procnumOutOfRange, while any other
             // fault code, here 5, passes through as the status.
             p.send(RpcPeer::fault(id, nca::opRangeError));
         }),
         status::procnumOutOfRange},
        {"fault with a platform status",
         afterRequest([](RpcPeer& p, uint32_t id) { p.send(RpcPeer::fault(id, 5)); }), 5},
        {"bind_nak",
         [](RpcPeer& peer) {
             // Rejects the bind outright, echoing its call id when the bind could be read. The
             // client reports serverUnavailable.
             const auto bind = peer.read();
             Pdu nak;
             nak.header.type = PduType::BindNak;
             nak.header.callId = bind ? bind->header.callId : 0;
             nak.body = BindNakBody{NakReasonNotSpecified, {{5, 0}}};
             peer.send(nak);
             peer.readRaw();
         },
         status::serverUnavailable},
        {"interface rejected",
         [](RpcPeer& peer) {
             // Accepts the bind but rejects the translation interface in the result, which maps to
             // unknownInterface.
             peer.acceptBind(4280, {ProviderRejection, AbstractSyntaxNotSupported, {}});
             peer.readRaw();
         },
         status::unknownInterface},
        {"closed mid-reply", afterRequest([](RpcPeer& p, uint32_t id) {
             // Sends half of a valid response and closes. This short read reports callFailed, the
             // same as closing before any reply.
             auto bytes = encodePdu(RpcPeer::response(id, encodeTranslateResponse(textReply("x"))));
             bytes.resize(bytes.size() / 2);
             p.sendRaw(bytes);
             p.close();
         }),
         status::callFailed},
        {"closed before the reply", afterRequest([](RpcPeer& p, uint32_t) { p.close(); }),
         status::callFailed},
        {"garbage reply",
         afterRequest([](RpcPeer& p, uint32_t) { p.sendRaw(std::vector<uint8_t>(16, 0x41)); }),
         status::protocolError},
        {"reply for another call", afterRequest([](RpcPeer& p, uint32_t id) {
             // A response carrying a different call id is a protocol error, not the answer to this
             // call.
             p.send(RpcPeer::response(id + 7, encodeTranslateResponse(textReply("x"))));
         }),
         status::protocolError},
        {"undecodable stub", afterRequest([](RpcPeer& p, uint32_t id) {
             // A six-byte stub that cannot be decoded as a reply gives badStubData.
             p.send(RpcPeer::response(id, {1, 0, 0, 0, 1, 0}));
         }),
         status::badStubData},
        {"middle fragment first", afterRequest([](RpcPeer& p, uint32_t id) {
             // The only fragment has the last flag but not the first, so the sequence starts
             // mid-reply.
             p.send(RpcPeer::response(id, encodeTranslateResponse(textReply("x")), PfcLastFrag));
         }),
         status::protocolError},
        {"reply over 1 MiB", afterRequest([](RpcPeer& p, uint32_t id) {
             // Twenty 60000-byte fragments, only the first flagged first and none flagged last,
             // add up to 1,200,000 bytes, past 1 MiB (1,048,576). The client must give up with
             // protocolError, and the loop stops once a send fails.
             const std::vector<uint8_t> chunk(60000, 'z');
             for (int i = 0; i < 20; ++i)
                 if (!p.send(RpcPeer::response(id, chunk, i == 0 ? PfcFirstFrag : 0)))
                     return;
         }),
         status::protocolError},
    };
    for (const auto& row : rows) {
        ScriptedRpcServer server(row.script);
        CTranslationClient client(quickOptions());
        client.BindTranslationServer(fixedHost(endpointOf(server)));
        EXPECT_EQ(client.GetTranslation(EnglishToGerman, "text"), TranslationErrorText(row.status))
            << row.name;
    }
}

// An unbound client fails with invalidBinding. A port with no listener and a host under the
// reserved .invalid domain both give serverUnavailable.
TEST(TranslationClient, UnreachableHostAndUnsetBinding) {
    CTranslationClient client(quickOptions());
    EXPECT_EQ(client.GetTranslation(0, "x"), TranslationErrorText(rpc::status::invalidBinding));
    client.BindTranslationServer(fixedHost("127.0.0.1[" + std::to_string(closedPort()) + "]"));
    EXPECT_EQ(client.GetTranslation(0, "x"), TranslationErrorText(rpc::status::serverUnavailable));
    CTranslationClient unknownHost(quickOptions());
    unknownHost.BindTranslationServer(fixedHost("no-such-host.invalid[4000]"));
    EXPECT_EQ(unknownHost.GetTranslation(0, "x"),
              TranslationErrorText(rpc::status::serverUnavailable));
}

TEST(TranslationClient, ConnectTimeOutIsReportedAsServerUnavailable) {
    // A listener whose accept queue is full drops further connection attempts unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 lets the system choose a free port, which getsockname then reads back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    // The filler connection takes the only queue slot and is never accepted.
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    rpc::RpcOptions options = quickOptions();
    // The connect limit is cut to 300 ms so the timed-out connect is reached quickly.
    options.connectTimeout = std::chrono::milliseconds(300);
    CTranslationClient client(options);
    client.BindTranslationServer(
        fixedHost("127.0.0.1[" + std::to_string(ntohs(address.sin_port)) + "]"));
    EXPECT_EQ(client.GetTranslation(0, "x"), TranslationErrorText(rpc::status::serverUnavailable));
    ::close(filler);
    ::close(listener);
}

// The server accepts the bind and reads the request but never answers. After the 300 ms reply
// limit the client must report callCancelled.
TEST(TranslationClient, SilentServerTimesOut) {
    ScriptedRpcServer server([](RpcPeer& peer) {
        peer.acceptBind();
        peer.readRequest();
        peer.readRaw(10000); // until the client gives up and closes
    });
    rpc::RpcOptions options = quickOptions();
    options.replyTimeout = std::chrono::milliseconds(300);
    CTranslationClient client(options);
    client.BindTranslationServer(fixedHost(endpointOf(server)));
    EXPECT_EQ(client.GetTranslation(0, "x"), TranslationErrorText(rpc::status::callCancelled));
}

TEST(TranslationClient, FragmentsBothWays) {
    // The server takes fragments of 1432 bytes only and answers in three fragments.
    std::atomic<int> requestFragments{0};
    std::atomic<size_t> largestFragment{0};
    ScriptedRpcServer server([&](RpcPeer& peer) {
        // Limits fragments to 1432 bytes. A 4094-byte text pads to 4096, so the request stub is
        // 4188 bytes (92 bytes of other fields, as the 96-byte empty case shows), which cannot fit
        // in two such fragments.
        peer.acceptBind(1432);
        rpc::Pdu first;
        int fragments = 0;
        const auto stub = peer.readRequest(&first, &fragments);
        if (!stub)
            return;
        requestFragments = fragments;
        for (const auto& pdu : peer.received)
            largestFragment = std::max<size_t>(largestFragment, pdu.size());
        const auto request = decodeTranslateRequest(*stub, first.header.drep);
        const auto reply =
            encodeTranslateResponse(textReply(request ? request->text.substr(0, 3000) : ""));
        // The reply is split in thirds by integer division. The last part takes the remainder, and
        // the middle one carries neither flag.
        const size_t third = reply.size() / 3;
        peer.send(RpcPeer::response(first.header.callId, {reply.begin(), reply.begin() + third},
                                    rpc::PfcFirstFrag));
        peer.send(RpcPeer::response(first.header.callId,
                                    {reply.begin() + third, reply.begin() + 2 * third}, 0));
        peer.send(RpcPeer::response(first.header.callId, {reply.begin() + 2 * third, reply.end()},
                                    rpc::PfcLastFrag));
        peer.readRaw();
    });
    CTranslationClient client(quickOptions());
    client.BindTranslationServer(fixedHost(endpointOf(server)));
    std::string text;
    // Letters cycle from a to z, so fragments reassembled in the wrong order would change the
    // text.
    for (int i = 0; i < 4094; ++i)
        text += char('a' + i % 26);
    EXPECT_EQ(client.GetTranslation(0, text), text.substr(0, 3000));
    EXPECT_EQ(requestFragments, 3);
    EXPECT_LE(largestFragment, 1432u);
}

// The client must reuse one connection for calls 1 and 2, then open one new connection for call 3
// after the hang-up, which call 4 reuses.
TEST(TranslationClient, AssociationIsReusedAndRemadeWhenBroken) {
    std::atomic<int> served{0};
    ScriptedRpcServer server([&](RpcPeer& peer) {
        if (!peer.acceptBind())
            return;
        // The first connection serves two calls and then hangs up; later ones stay.
        const bool first = served == 0;
        for (int call = 0; !first || call < 2; ++call) {
            rpc::Pdu head;
            const auto stub = peer.readRequest(&head);
            if (!stub)
                return;
            ++served;
            peer.send(
                RpcPeer::response(head.header.callId, encodeTranslateResponse(textReply("ok")), 3));
        }
        peer.close();
    });
    CTranslationClient client(quickOptions());
    client.BindTranslationServer(fixedHost(endpointOf(server)));
    EXPECT_EQ(client.GetTranslation(0, "1"), "ok");
    EXPECT_EQ(client.GetTranslation(0, "2"), "ok");
    EXPECT_EQ(server.connections(), 1);
    // Waiting for the first script to end makes sure the hang-up has happened before call 3.
    ASSERT_TRUE(server.awaitFinished(1)); // the server has hung up
    EXPECT_EQ(client.GetTranslation(0, "3"), "ok");
    EXPECT_EQ(client.GetTranslation(0, "4"), "ok");
    EXPECT_EQ(server.connections(), 2);
}

// With no port in the endpoint, the client asks the mapper listening on endpointMapperPort. Two
// calls cause one query, so the looked-up port is kept with the binding. A mapper script given
// port 0 yields endpointNotRegistered, and a port with no mapper yields serverUnavailable.
TEST(TranslationClient, EndpointMapperResolvesOnceAndReportsUnknownInterfaces) {
    ScriptedRpcServer translator(
        testsupport::translatingScript([](auto&) { return textReply("t"); }));
    std::atomic<int> queries{0};
    ScriptedRpcServer mapper(testsupport::endpointMapperScript(translator.port(), &queries));
    rpc::RpcOptions options = quickOptions();
    options.endpointMapperPort = mapper.port();
    {
        CTranslationClient client(options);
        ASSERT_EQ(client.BindTranslationServer(fixedHost("127.0.0.1")), 0u);
        EXPECT_EQ(client.GetTranslation(0, "a"), "t");
        EXPECT_EQ(client.GetTranslation(0, "b"), "t");
        EXPECT_EQ(queries, 1);
    }

    ScriptedRpcServer emptyMapper(testsupport::endpointMapperScript(0));
    options.endpointMapperPort = emptyMapper.port();
    CTranslationClient notRegistered(options);
    notRegistered.BindTranslationServer(fixedHost("127.0.0.1"));
    EXPECT_EQ(notRegistered.GetTranslation(0, "a"),
              TranslationErrorText(rpc::status::endpointNotRegistered));

    options.endpointMapperPort = closedPort();
    CTranslationClient noMapper(options);
    noMapper.BindTranslationServer(fixedHost("127.0.0.1"));
    EXPECT_EQ(noMapper.GetTranslation(0, "a"),
              TranslationErrorText(rpc::status::serverUnavailable));
}

// Four threads make 25 calls each on one client. Every text is distinct, so none is answered from
// the cache, and each caller must get its own upper-cased reply back. The server upper-cases the
// text before its first NUL, because request text is zero-padded.
TEST(TranslationClient, CallsFromSeveralThreads) {
    ScriptedRpcServer server(testsupport::translatingScript([](const TranslateRequest& request) {
        std::string upper = request.text.substr(0, request.text.find('\0'));
        for (char& c : upper)
            c = char(std::toupper(uint8_t(c)));
        return textReply(upper);
    }));
    CTranslationClient client(quickOptions());
    client.BindTranslationServer(fixedHost(endpointOf(server)));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string text = "t" + std::to_string(t) + "c" + std::to_string(i);
                std::string expected = text;
                for (char& c : expected)
                    c = char(std::toupper(uint8_t(c)));
                if (client.GetTranslation(0, text) != expected)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // The test allows at most one connection per thread.
    EXPECT_LE(server.connections(), 4);
}

// Inside a TempConfigHome the TranslationServer value starts unset, so binding falls back to
// localhost and writes it back. A stored endpoint is then used as given. Port 99999, above 65535,
// is rejected with invalidEndpointFormat and leaves the client unbound.
TEST(TranslationClient, HostComesFromTheRegistryAndDefaultsToLocalhost) {
    testsupport::TempConfigHome home;
    const CRegistryStore store;
    std::string host;
    ASSERT_FALSE(ReadStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(),
                                 "TranslationServer", host));
    CTranslationClient first(quickOptions());
    EXPECT_EQ(first.BindTranslationServer(store), 0u);
    ASSERT_TRUE(ReadStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(),
                                "TranslationServer", host));
    EXPECT_EQ(host, "localhost");

    ScriptedRpcServer server(
        testsupport::translatingScript([](auto&) { return textReply("reg"); }));
    ASSERT_TRUE(WriteStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(),
                                 "TranslationServer", endpointOf(server)));
    CTranslationClient second(quickOptions());
    EXPECT_EQ(second.BindTranslationServer(store), 0u);
    EXPECT_EQ(second.GetTranslation(0, "x"), "reg");
    ReadStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(), "TranslationServer", host);
    EXPECT_EQ(host, endpointOf(server));

    WriteStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(), "TranslationServer",
                     "127.0.0.1[99999]");
    CTranslationClient third(quickOptions());
    EXPECT_EQ(third.BindTranslationServer(store), rpc::status::invalidEndpointFormat);
    EXPECT_FALSE(third.isBound());
    EXPECT_EQ(third.GetTranslation(0, "x"), TranslationErrorText(rpc::status::invalidBinding));
}

// TranslationReplyTimeout is read as milliseconds. '250' is taken, while 'abc', an empty value and
// '5' all fall back to 60000, so the accepted minimum lies above 5 and at most 250. The connect
// timeout stays 10000 in every row.
TEST(TranslationClient, TimeoutsComeFromTheRegistry) {
    testsupport::TempConfigHome home;
    const CRegistryStore store;
    const struct {
        const char* value;
        std::chrono::milliseconds expected;
    } rows[] = {{"250", std::chrono::milliseconds(250)},
                {"abc", std::chrono::milliseconds(60000)},
                {"5", std::chrono::milliseconds(60000)},
                {"", std::chrono::milliseconds(60000)}};
    for (const auto& row : rows) {
        WriteStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(),
                         "TranslationReplyTimeout", row.value);
        EXPECT_EQ(RegistryRpcTimeouts(store, {}).replyTimeout, row.expected) << row.value;
        EXPECT_EQ(RegistryRpcTimeouts(store, {}).connectTimeout, std::chrono::milliseconds(10000));
    }
}
