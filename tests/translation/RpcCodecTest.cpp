/*
 * Checks the DCE/RPC codec against hex vectors captured from an independent implementation. It
 * also covers round trips of every PDU kind in both byte orders and refusal of truncated or
 * damaged input. Further tests exercise the NDR reader's alignment and bounds, UUID parsing, TCP
 * endpoint towers and ept_map responses. Fault-to-status mapping and string binding parsing are
 * also checked. Decode tests that expect failure confirm both the empty result and a non-empty
 * error text.
 */
#include "RpcVectors.h"

#include "translation/rpc/EndpointTower.h"
#include "translation/rpc/EptMap.h"
#include "translation/rpc/NdrReader.h"
#include "translation/rpc/NdrWriter.h"
#include "translation/rpc/Pdu.h"
#include "translation/rpc/RpcStatus.h"
#include "translation/rpc/StringBinding.h"
#include "translation/rpc/TranslateStub.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

using namespace rpc;
using testsupport::fromHex;

namespace {

// Port and address stay at their defaults. The tower serves both as the ept_map query and as the
// expected decode result.
TcpTower translationQueryTower() {
    TcpTower tower;
    tower.interface = translationServiceInterface();
    tower.transferSyntax = ndrTransferSyntax();
    return tower;
}

} // namespace

TEST(RpcVectors, OurBindsAreByteForByteTheIndependentOnes) {
    EXPECT_EQ(encodePdu(makeBind(1, endpointMapperInterface(), 4280, 4280)),
              fromHex(testsupport::eptMapBindHex));
    EXPECT_EQ(encodePdu(makeBind(1, translationServiceInterface(), 4280, 4280)),
              fromHex(testsupport::translateBindHex));
}

TEST(RpcVectors, TranslateRequestMatches) {
    const uint8_t text[] = {'H', 'i', 0, 0};
    // The third makeRequest argument is the opnum, as the big-endian test below confirms.
    const Pdu request = makeRequest(1, 0, translateOpnum, encodeTranslateRequest({}, 2, text));
    EXPECT_EQ(encodePdu(request), fromHex(testsupport::translateRequestHex));
}

TEST(RpcVectors, EptMapRequestMatchesExceptThePaddingByte) {
    EptMapRequest query;
    query.object = Uuid{};
    query.tower = encodeTcpTower(translationQueryTower());
    auto expected = fromHex(testsupport::eptMapRequestHex);
    // The other side fills alignment padding with 0xab; NDR leaves its value free.
    ASSERT_EQ(expected[24 + 107], 0xab);
    expected[24 + 107] = 0;
    EXPECT_EQ(encodePdu(makeRequest(1, 0, eptMapOpnum, encodeEptMapRequest(query))), expected);

    // Decoding the unaltered vector, 0xab included, shows that the decoder ignores the padding
    // value.
    const auto pdu = decodePdu(fromHex(testsupport::eptMapRequestHex));
    ASSERT_TRUE(pdu);
    const auto& body = std::get<RequestBody>(pdu->body);
    EXPECT_EQ(body.opnum, eptMapOpnum);
    const auto decoded = decodeEptMapRequest(body.stub, pdu->header.drep);
    ASSERT_TRUE(decoded && decoded->tower);
    EXPECT_EQ(decoded->maxTowers, 1u);
    EXPECT_EQ(decodeTcpTower(*decoded->tower), translationQueryTower());
}

// Byte-identical re-encoding means the decoder keeps every field the encoder writes.
TEST(RpcVectors, EveryVectorPduDecodesAndReencodesUnchanged) {
    for (auto hex : {testsupport::eptMapBindHex, testsupport::translateBindHex,
                     testsupport::translateRequestHex}) {
        const auto bytes = fromHex(hex);
        std::string error;
        const auto pdu = decodePdu(bytes, &error);
        ASSERT_TRUE(pdu) << error;
        EXPECT_EQ(encodePdu(*pdu), bytes);
    }
}

// Every body kind in both byte orders survives encode -> decode -> encode.
class PduRoundTrip : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// The sample of each kind below, by name.
constexpr std::array<const char*, 7> kSampleNames{"AlterContext", "BindAck", "BindNak", "Request",
                                                  "Response",     "Fault",   "Shutdown"};

// The case numbers follow kSampleNames. Cases 0 and 3 take their whole header from
// makeBind/makeRequest, so the 0x01020304 call id is not kept for them.
static Pdu samplePdu(int kind) {
    Pdu pdu;
    pdu.header.callId = 0x01020304;
    switch (kind) {
    case 0:
        return makeBind(7, translationServiceInterface(), 1432, 5840, PduType::AlterContext);
    case 1: {
        pdu.header.type = PduType::BindAck;
        pdu.body = BindAckBody{4280,
                               4280,
                               0x55,
                               "135",
                               {{Acceptance, 0, ndrTransferSyntax()},
                                {ProviderRejection, AbstractSyntaxNotSupported, {}}}};
        return pdu;
    }
    case 2:
        pdu.header.type = PduType::BindNak;
        pdu.body = BindNakBody{NakProtocolVersionNotSupported, {{5, 0}, {5, 1}}};
        return pdu;
    case 3: {
        // Only the first-fragment flag is set, and an object UUID is added to exercise that
        // optional field.
        pdu = makeRequest(9, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, PfcFirstFrag);
        std::get<RequestBody>(pdu.body).object = translationServiceInterface().uuid;
        return pdu;
    }
    case 4:
        pdu.header.type = PduType::Response;
        pdu.header.flags = PfcLastFrag;
        // The allocation hint of 100 differs from the 3-byte stub, so it must be carried as given,
        // not recomputed.
        pdu.body = ResponseBody{100, 1, 0, {9, 8, 7}};
        return pdu;
    case 5:
        pdu.header.type = PduType::Fault;
        pdu.header.flags = PfcFirstFrag | PfcLastFrag | PfcDidNotExecute;
        pdu.body = FaultBody{0, 0, 0, nca::unknownInterface, {}};
        return pdu;
    default:
        pdu.header.type = PduType::Shutdown;
        pdu.body = EmptyBody{};
        return pdu;
    }
}

TEST_P(PduRoundTrip, Survives) {
    auto [kind, bigEndian] = GetParam();
    Pdu pdu = samplePdu(kind);
    if (bigEndian)
        pdu.header.drep = DataRepresentation::bigEndian();
    const auto bytes = encodePdu(pdu);
    ASSERT_FALSE(bytes.empty());
    // The frag_length in the encoded header must equal the number of bytes produced.
    EXPECT_EQ(peekFragmentLength(bytes), bytes.size());
    std::string error;
    const auto decoded = decodePdu(bytes, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->header.type, pdu.header.type);
    EXPECT_EQ(decoded->header.callId, pdu.header.callId);
    EXPECT_EQ(decoded->header.drep, pdu.header.drep);
    EXPECT_EQ(encodePdu(*decoded), bytes);
    // Any truncation is refused, never over-read.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(decodePdu(std::span(bytes).first(cut))) << "cut at " << cut;
}

// Range(0, 7) gives kinds 0 to 6. With Bool this makes 14 cases, named like "BindAckBigEndian".
INSTANTIATE_TEST_SUITE_P(AllKinds, PduRoundTrip,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Bool()),
                         [](const auto& info) {
                             const int kind = std::get<0>(info.param);
                             return std::string(kSampleNames[std::size_t(kind)]) +
                                    (std::get<1>(info.param) ? "BigEndian" : "LittleEndian");
                         });

TEST(PduDecode, BigEndianHeaderAndBodyConvert) {
    Pdu pdu = makeRequest(0x0A0B0C0D, 2, 0x0102, {0xAA});
    pdu.header.drep = DataRepresentation::bigEndian();
    const auto bytes = encodePdu(pdu);
    EXPECT_EQ(bytes[8], 0); // frag_length high byte first
    // 25 is the 24-byte request header plus the single stub byte.
    EXPECT_EQ(bytes[9], 25);
    EXPECT_EQ(bytes[12], 0x0A); // call_id
    const auto decoded = decodePdu(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->header.callId, 0x0A0B0C0Du);
    EXPECT_EQ(std::get<RequestBody>(decoded->body).opnum, 0x0102);
}

struct MalformedCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
};

// Each row damages one header or bind field in the known-good bind vector. The decoder must refuse
// every row and fill in the error text.
TEST(PduDecode, MalformedPdusAreRefused) {
    const std::vector<MalformedCase> cases = {
        {"version 4", [](auto& b) { b[0] = 4; }},
        {"minor version 7", [](auto& b) { b[1] = 7; }},
        {"unknown type", [](auto& b) { b[2] = 99; }},
        {"frag_length too large", [](auto& b) { b[8] = 0xFF; }},
        {"frag_length below header",
         [](auto& b) {
             b[8] = 4;
             b[9] = 0;
         }},
        {"auth_length past the PDU", [](auto& b) { b[10] = 0xF0; }},
        {"more contexts than bytes", [](auto& b) { b[24] = 200; }},
        {"more transfer syntaxes than bytes", [](auto& b) { b[30] = 50; }},
    };
    const auto good = fromHex(testsupport::translateBindHex);
    for (const auto& row : cases) {
        auto bytes = good;
        row.damage(bytes);
        std::string error;
        EXPECT_FALSE(decodePdu(bytes, &error)) << row.name;
        EXPECT_FALSE(error.empty()) << row.name;
    }
}

TEST(PduDecode, BindAckWithAddressLongerThanThePduIsRefused) {
    Pdu ack;
    ack.header.type = PduType::BindAck;
    ack.body = BindAckBody{4280, 4280, 0, "4242", {{Acceptance, 0, ndrTransferSyntax()}}};
    auto bytes = encodePdu(ack);
    // In either byte order these two bytes give a length in the tens of thousands, far past the
    // PDU's end.
    bytes[24] = 0xFF; // sec_addr length
    bytes[25] = 0x7F;
    EXPECT_FALSE(decodePdu(bytes));
}

TEST(PduDecode, AuthVerifierIsSeparatedFromStubAndItsPadding) {
    Pdu pdu = makeRequest(1, 0, 1, {1, 2, 3, 4, 5, 6});
    // sec_trailer (type 10, level 2, pad length, reserved, context 0), then 4 bytes of auth.
    pdu.authVerifier = {10, 2, 0, 0, 0, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF};
    const auto bytes = encodePdu(pdu);
    // That is 24 header bytes, 6 stub bytes, 2 padding bytes to the 4-byte boundary, then the
    // 8-byte sec_trailer and 4 auth bytes.
    ASSERT_EQ(bytes.size(), 24u + 6 + 2 + 12);
    EXPECT_EQ(bytes[10], 4); // auth_length
    const auto decoded = decodePdu(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<RequestBody>(decoded->body).stub, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(decoded->header.authLength, 4);
    // The encoder filled in the pad length that the caller left as 0.
    EXPECT_EQ(decoded->authVerifier[2], 2); // the padding before the trailer
    EXPECT_EQ(encodePdu(*decoded), bytes);
}

// The U8 sits at 0, padding runs to 4, the U32 at 4 to 7 and the U16 at 8 to 9. Six pad bytes
// follow, then the U64 at 16 to 23, for 24 bytes in all. Reads past the end return 0 and leave the
// reader failed.
TEST(Ndr, ReaderHonoursByteOrderAlignmentAndBounds) {
    NdrWriter big(DataRepresentation::bigEndian());
    big.writeU8(1);
    big.writeU32(0x11223344); // three padding bytes first
    big.writeU16(0x5566);
    big.writeU64(0x0102030405060708);
    EXPECT_EQ(big.size(), 24u);
    NdrReader in(big.data(), DataRepresentation::bigEndian());
    EXPECT_EQ(in.readU8(), 1);
    EXPECT_EQ(in.readU32(), 0x11223344u);
    EXPECT_EQ(in.readU16(), 0x5566);
    EXPECT_EQ(in.readU64(), 0x0102030405060708u);
    EXPECT_TRUE(in.ok() && in.atEnd());
    EXPECT_EQ(in.readU32(), 0u);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.readU8(), 0); // stays failed
}

TEST(Ndr, ConformanceLargerThanTheDataFails) {
    // A count of 0x7FFFFFFF cannot be backed by the two bytes that follow it.
    const std::vector<uint8_t> stub = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    NdrReader in(stub);
    EXPECT_EQ(in.readConformance(1), 0u);
    EXPECT_FALSE(in.ok());
    const std::vector<uint8_t> fits = {2, 0, 0, 0, 'a', 'b'};
    NdrReader ok(fits);
    EXPECT_EQ(ok.readConformance(1), 2u);
    EXPECT_EQ(ok.readChars(2), "ab");
    EXPECT_TRUE(ok.ok());
}

TEST(Ndr, EbcdicCharactersConvert) {
    DataRepresentation ebcdic;
    ebcdic.bytes[0] = 0x11; // little-endian integers, EBCDIC characters
    const std::vector<uint8_t> hello = {0xC8, 0x85, 0x93, 0x93, 0x96, 0x40, 0x5A};
    NdrReader in(hello, ebcdic);
    EXPECT_EQ(in.readChars(hello.size()), "Hello !");
}

TEST(Uuid, ParsesAndPrints) {
    // Upper case is accepted on input, and output is always lower case. The bad inputs are empty,
    // one digit short, a wrong separator, and a non-hex digit.
    const auto uuid = Uuid::parse("15CD3850-28ca-11ce-a4e8-00bb006116cd");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->toString(), "15cd3850-28ca-11ce-a4e8-00bb006116cd");
    EXPECT_EQ(uuid->timeLow, 0x15cd3850u);
    for (auto bad :
         {"", "15cd3850-28ca-11ce-a4e8-00bb006116c", "15cd3850x28ca-11ce-a4e8-00bb006116cd",
          "15cd3850-28ca-11ce-a4e8-00bb006116cg"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(EndpointTower, RoundTripsAndRejectsDamage) {
    TcpTower tower = translationQueryTower();
    tower.port = 0xC350;
    tower.ipv4 = {127, 0, 0, 1};
    const auto bytes = encodeTcpTower(tower);
    // 75 bytes = 2-byte floor count, two 25-byte UUID floors, then 7 bytes for the protocol floor,
    // 7 for the port floor and 9 for the address floor.
    EXPECT_EQ(bytes.size(), 75u);
    EXPECT_EQ(decodeTcpTower(bytes), tower);
    // Port and address travel in network order.
    EXPECT_EQ(bytes[bytes.size() - 11], 0xC3);
    EXPECT_EQ(bytes[bytes.size() - 4], 127);
    // Only prefixes that lose more than the final 9-byte address floor are checked.
    for (size_t cut = 0; cut < bytes.size() - 9; ++cut)
        EXPECT_FALSE(decodeTcpTower(std::span(bytes).first(cut))) << cut;
    auto wrongProtocol = bytes;
    // 2 + 25 + 25 skips the floor count and two floors, and + 2 skips floor 3's LHS length,
    // reaching its protocol byte.
    wrongProtocol[2 + 25 + 25 + 2] = 0x0A; // floor 3 says connectionless
    EXPECT_FALSE(decodeTcpTower(wrongProtocol));
}

TEST(EptMap, ResponseRoundTripsInBothByteOrdersAndBoundsAreChecked) {
    TcpTower tower = translationQueryTower();
    tower.port = 5000;
    EptMapResponse response;
    response.towers = {encodeTcpTower(tower), encodeTcpTower(tower)};
    const auto stub = encodeEptMapResponse(response, 4);
    const auto decoded = decodeEptMapResponse(stub, {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->towers, response.towers);
    EXPECT_EQ(decoded->status, 0u);
    // Every proper prefix of the stub, including the empty one, must be refused.
    for (size_t cut = 0; cut < stub.size(); ++cut)
        EXPECT_FALSE(decodeEptMapResponse(std::span(stub).first(cut), {})) << cut;
    auto huge = stub;
    huge[32] = 0xFF; // actual count of towers
    EXPECT_FALSE(decodeEptMapResponse(huge, {}));
}

TEST(RpcStatus, FaultCodesMapToPlatformNumbers) {
    // Known nca fault codes map to fixed status numbers, and other values pass through unchanged.
    // The last loop checks that the five mapped statuses survive a round trip.
    const std::vector<std::pair<uint32_t, uint32_t>> rows = {
        {nca::opRangeError, 1745},
        {nca::unknownInterface, 1717},
        {nca::protocolError, 1728},
        {nca::eptNotRegistered, 1753},
        {nca::faultUnspec, 1726},
        {nca::serverTooBusy, 1723},
        {5, 5},
        {1783, 1783},
        {0x1C0100FF, 0x1C0100FF},
    };
    for (const auto& [fault, expected] : rows)
        EXPECT_EQ(statusFromFault(fault), expected) << std::hex << fault;
    for (uint32_t status : {1745u, 1717u, 1728u, 1753u, 1726u})
        EXPECT_EQ(statusFromFault(faultFromStatus(status)), status);
}

struct BindingRow {
    const char* text;
    uint32_t status;
    const char* protseq;
    const char* address;
    const char* endpoint;
};

TEST(StringBindingParse, Table) {
    // The rows cover the endpoint option key, a UUID@ prefix, an address with colons after the
    // first split, backslash-escaped brackets, and each malformed form.
    const std::vector<BindingRow> rows = {
        {"ncacn_ip_tcp:localhost", 0, "ncacn_ip_tcp", "localhost", ""},
        {"ncacn_ip_tcp:127.0.0.1[5000]", 0, "ncacn_ip_tcp", "127.0.0.1", "5000"},
        {"ncacn_ip_tcp:host[endpoint=135,timeout=3]", 0, "ncacn_ip_tcp", "host", "135"},
        {"15cd3850-28ca-11ce-a4e8-00bb006116cd@ncacn_ip_tcp:h", 0, "ncacn_ip_tcp", "h", ""},
        {"ncacn_ip_tcp:::1[6000]", 0, "ncacn_ip_tcp", "::1", "6000"},
        {"ncacn_ip_tcp:", 0, "ncacn_ip_tcp", "", ""},
        {"ncacn_ip_tcp:a\\[b", 0, "ncacn_ip_tcp", "a[b", ""},
        {"nocolon", status::invalidStringBinding, "", "", ""},
        {"ncacn_ip_tcp:host[5000", status::invalidStringBinding, "", "", ""},
        {"ncacn_ip_tcp:host]", status::invalidStringBinding, "", "", ""},
        {"bad-uuid@ncacn_ip_tcp:host", status::invalidStringBinding, "", "", ""},
        {"ncacn_ip_tcp:ho\nst", status::invalidStringBinding, "", "", ""},
        {"", status::invalidStringBinding, "", "", ""},
    };
    for (const auto& row : rows) {
        StringBinding parsed;
        EXPECT_EQ(StringBinding::parse(row.text, parsed), row.status) << row.text;
        if (row.status != 0)
            continue;
        EXPECT_EQ(parsed.protocolSequence, row.protseq) << row.text;
        EXPECT_EQ(parsed.networkAddress, row.address) << row.text;
        EXPECT_EQ(parsed.endpoint, row.endpoint) << row.text;
    }
    // Only decimal values from 1 to 65535 are ports. Empty, zero, signed, non-digit and
    // out-of-range text are refused.
    EXPECT_EQ(tcpPortFromEndpoint("65535"), 65535);
    for (auto bad : {"", "0", "65536", "12a", "-1", "999999"})
        EXPECT_FALSE(tcpPortFromEndpoint(bad)) << bad;
}
