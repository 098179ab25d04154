/*
 * Each test starts from the RpcServer fixture: a ServerThread on loopback with the phrase table
 * serving directions 0 to 9. A test then either goes through client(), which finds the service
 * through the endpoint mapper port, or opens a RawRpcPeer, binds it and sends hand-built PDUs.
 * Replies are read back through the same codec functions the client uses, decoding each stub with
 * the data representation taken from the reply's own header.
 */
#include "RpcServerFixture.h"

#include "translation/rpc/EndpointTower.h"
#include "translation/rpc/EptMap.h"
#include "translation/rpc/NdrWriter.h"
#include "translation/rpc/RpcStatus.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

// The server as a client meets it: translations through the endpoint mapper, byte-exact
// replies, binding, fragments and byte orders.

namespace {

// One row per direction: text is a phrase from kServerPhrases, and translation is what that
// direction maps it to.
struct DirectionRow {
    int32_t direction;
    const char* text;
    const char* translation;
};

// gtest prints a failing row through this; only the direction number is shown, not the UTF-8
// texts.
void PrintTo(const DirectionRow& row, std::ostream* os) {
    *os << "direction " << row.direction;
}

class RpcServerDirections : public RpcServer, public testing::WithParamInterface<DirectionRow> {};

TEST_P(RpcServerDirections, ProjectClientTranslatesThroughTheEndpointMapper) {
    const auto translator = client();
    EXPECT_EQ(translator->GetTranslation(GetParam().direction, GetParam().text),
              GetParam().translation);
}

// The rows walk kServerPhrases pair by pair, so direction 2 is the en-fr pair and 8 and 9 carry
// the two-byte UTF-8 letter; the lambda names the cases Direction0 to Direction9.
INSTANTIATE_TEST_SUITE_P(
    Rows, RpcServerDirections,
    testing::Values(DirectionRow{0, "Hello", "Hola"}, DirectionRow{1, "Hola", "Hello"},
                    DirectionRow{2, "Hello", "Bonjour"}, DirectionRow{3, "Bonjour", "Hello"},
                    DirectionRow{4, "Hello", "Ciao"}, DirectionRow{5, "Ciao", "Hello"},
                    DirectionRow{6, "Hello", "Hallo"}, DirectionRow{7, "Hallo", "Hello"},
                    DirectionRow{8, "Hello", "Ol\xc3\xa1"}, DirectionRow{9, "Ol\xc3\xa1", "Hello"}),
    [](const auto& info) { return "Direction" + std::to_string(info.param.direction); });

// Direction 12 is outside the ten the fixture serves, and the failing status reaches the caller as
// this error text; empty text stays empty, and a leading "name: " is kept while the rest is
// translated.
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
    // The bind goes out as literal bytes rather than through makeBind, so the server is checked
    // against bytes it did not encode itself.
    peer.send(hex("05000b03100000004800000001000000b810b8100000000001000000000001005038cd15ca28ce11"
                  "a4e800bb006116cd01000000045d888aeb1cc9119fe808002b10486002000000"));
    const auto ack = peer.receive();
    ASSERT_TRUE(ack && ack->header.type == rpc::PduType::BindAck);
    const auto& ackBody = std::get<rpc::BindAckBody>(ack->body);
    // One context was offered, so exactly one result comes back; the secondary address is the
    // service port written as decimal text.
    ASSERT_EQ(ackBody.results.size(), 1u);
    EXPECT_EQ(ackBody.results[0].result, rpc::Acceptance);
    EXPECT_EQ(ackBody.secondaryAddress, std::to_string(server->servicePort));
    // The request travels on the connection bound just above, not through the fixture's bind()
    // helper.
    peer.send(
        hex("05000003100000007800000001000000600000000000010000000000000000000000000000000000"
            "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "00000000000000000000000000000000000000000000000002000000040000004869000004000000"));
    const auto response = peer.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    // Only the stub is compared, so header fields such as the call id and fragment length are left
    // out of the check.
    EXPECT_EQ(std::get<rpc::ResponseBody>(response->body).stub,
              hex("06000000000002000600000053616c757400000000000000"));
}

TEST_F(RpcServer, EndpointMapperAnswersOnlyForItsInterface) {
    RawRpcPeer peer;
    ASSERT_TRUE(peer.connectTo(server->mapperPort));
    peer.send(rpc::makeBind(1, rpc::endpointMapperInterface(), 4280, 4280));
    ASSERT_TRUE(peer.receive());
    // Asks the mapper for the given interface in a TCP tower with NDR transfer syntax and port and
    // address left at 0, allows up to four towers, and decodes the reply using the reply header's
    // byte order.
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
    // Exactly one tower comes back, carrying the service port and the loopback address that
    // loopbackConfig listens on.
    ASSERT_EQ(found->towers.size(), 1u);
    const auto tower = rpc::decodeTcpTower(found->towers[0]);
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->port, server->servicePort);
    EXPECT_EQ(tower->ipv4, (std::array<uint8_t, 4>{127, 0, 0, 1}));
    // Same UUID with major version 2: the lookup compares the version as well, so this gives
    // eptNotRegistered and no towers.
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
    // makeBind builds context 0 with an abstract syntax the server does not serve.
    rpc::Pdu bind = rpc::makeBind(
        1, rpc::SyntaxId{rpc::Uuid::fromString("12345678-1234-1234-1234-123456789abc"), 1, 0}, 4280,
        4280);
    auto& contexts = std::get<rpc::BindBody>(bind.body).contexts;
    // Context 1 names the served interface, but its only transfer syntax is not NDR, so it is
    // rejected for its transfer syntax rather than its interface.
    contexts.push_back(
        {1,
         translationServiceInterface(),
         {rpc::SyntaxId{rpc::Uuid::fromString("71710533-beba-4937-8319-b5dbef9ccc36"), 1, 0}}});
    peer.send(bind);
    auto ack = peer.receive();
    ASSERT_TRUE(ack && ack->header.type == rpc::PduType::BindAck);
    const auto& results = std::get<rpc::BindAckBody>(ack->body).results;
    // Results come back in the order of the offered contexts, one for each.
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

    // An alter-context PDU on the same connection adds context 7; it is answered with
    // AlterContextResp, not BindAck.
    rpc::Pdu alter =
        rpc::makeBind(3, translationServiceInterface(), 4280, 4280, rpc::PduType::AlterContext);
    std::get<rpc::BindBody>(alter.body).contexts[0].contextId = 7;
    peer.send(alter);
    auto altered = peer.receive();
    ASSERT_TRUE(altered && altered->header.type == rpc::PduType::AlterContextResp);
    EXPECT_EQ(std::get<rpc::BindAckBody>(altered->body).results.at(0).result, rpc::Acceptance);
    // The request names context 7, the only one accepted on this connection.
    peer.send(rpc::makeRequest(
        4, 7, translateOpnum,
        encodeTranslateRequest({}, 0, std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', 0, 0, 0})));
    auto response = peer.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    const auto reply = decodeTranslateResponse(std::get<rpc::ResponseBody>(response->body).stub,
                                               response->header.drep);
    ASSERT_TRUE(reply);
    // The length of 5 counts the terminating NUL that the text carries.
    EXPECT_EQ(reply->length, 5u);
    EXPECT_EQ(reply->text, std::string("Hola\0", 5));
}

TEST_F(RpcServer, UnknownOperationIsAFaultThatDidNotExecute) {
    RawRpcPeer peer;
    bind(peer);
    // Opnum 9 is not an operation of the interface, so the fault carries opRangeError and the
    // did-not-execute flag.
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
    // Both maximum fragment sizes are the smallest allowed, so the server must split its reply as
    // well.
    bind(peer, rpc::minimumFragmentSize);
    // 3000 "Hello "s do not fit one fragment either way.
    std::string text;
    // 500 times "Hello " is 3000 bytes, followed by 4 NUL bytes.
    for (int i = 0; i < 500; ++i)
        text += "Hello ";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(bytes.size() + 4, 0);
    const auto stub = encodeTranslateRequest({}, 0, bytes);
    // Each piece is a third of the stub rounded up to a multiple of 8; for a stub of 3100 bytes:
    // 3100 / 3 = 1033, plus 7 is 1040, masked to 1040, giving 0–1040, 1040–2080 and 2080–3100.
    const size_t pieces = 3, size = (stub.size() / pieces + 7) & ~size_t(7);
    for (size_t i = 0; i < pieces; ++i) {
        const size_t from = i * size, to = std::min(stub.size(), from + size);
        // Only the first piece carries PfcFirstFrag and only the last PfcLastFrag; the middle one
        // carries neither.
        uint8_t flags = (i == 0 ? rpc::PfcFirstFrag : 0) | (i + 1 == pieces ? rpc::PfcLastFrag : 0);
        peer.send(rpc::makeRequest(2, 0, translateOpnum, {stub.begin() + from, stub.begin() + to},
                                   flags));
    }
    std::vector<uint8_t> answer;
    // Response fragments are collected until one carries PfcLastFrag, and each must stay within
    // the negotiated size.
    for (;;) {
        const auto response = peer.receive();
        ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
        EXPECT_LE(response->header.fragLength, rpc::minimumFragmentSize);
        const auto& part = std::get<rpc::ResponseBody>(response->body).stub;
        answer.insert(answer.end(), part.begin(), part.end());
        if (response->header.flags & rpc::PfcLastFrag)
            break;
    }
    // The joined stub has no header of its own, so it is decoded as little-endian.
    const auto reply = decodeTranslateResponse(answer, rpc::DataRepresentation::littleEndian());
    ASSERT_TRUE(reply && reply->text);
    // Traced for two words: "Hola Hola " becomes "Hola Hola\0", and the insert then gives "Hola
    // Hola \0".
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
    // The stub is written word by word in big-endian order: twenty zero words, direction 2, the
    // conformant text "Hi" with two NULs, then 4.
    rpc::NdrWriter out(rpc::DataRepresentation::bigEndian());
    for (int i = 0; i < 20; ++i)
        out.writeU32(0);
    out.writeU32(2);
    out.writeConformantBytes(std::vector<uint8_t>{'H', 'i', 0, 0});
    out.writeU32(4);
    rpc::Pdu request = rpc::makeRequest(2, 0, translateOpnum, out.take());
    // The header's drep must say big-endian too, because NDR stub bytes carry no marker of their
    // own byte order.
    request.header.drep = rpc::DataRepresentation::bigEndian();
    peer.send(request);
    const auto response = peer.receive();
    ASSERT_TRUE(response && response->header.type == rpc::PduType::Response);
    const auto reply = decodeTranslateResponse(std::get<rpc::ResponseBody>(response->body).stub,
                                               response->header.drep);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, std::string("Salut\0", 6));
}

} // namespace
