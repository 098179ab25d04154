/*
 * Checks the stub encoding of translate requests and replies, the text-size rounding and UTF-8 cut
 * that shape a request, and the error string a failed call produces. Requests are encoded from a
 * client block, a direction and a padded text span, then decoded back. Replies are decoded from a
 * fixed vector and round-tripped in both byte orders, and every truncated stub is expected to
 * fail.
 */
#include "translation/rpc/TranslateStub.h"

#include "RpcVectors.h"

#include "translation/TranslationClient.h"
#include "translation/rpc/NdrWriter.h"

#include <gtest/gtest.h>

using testsupport::fromHex;

// Layout traced for a 4-byte text: the bytes before 80 carry the client block, the direction sits
// at 80, the maximum count at 84, the text at 88-91 and the trailing textSize at 92, giving 96
// bytes.
TEST(TranslateStub, EmptyTextGivesNinetySixBytes) {
    ClientBlock block{};
    const uint8_t text[4] = {};
    const auto stub = encodeTranslateRequest(block, 7, std::span(text, TranslateTextSize(0)));
    ASSERT_EQ(stub.size(), 96u);
    EXPECT_EQ(stub[80], 7);
    EXPECT_EQ(stub[84], 4); // maximum count
    EXPECT_EQ(stub[92], 4); // textSize
    const auto decoded = decodeTranslateRequest(stub, {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->direction, 7);
    EXPECT_EQ(decoded->textSize, 4u);
    EXPECT_EQ(decoded->text, std::string(4, '\0'));
}

// Values from -5 upward in steps of 0x01010101 give every entry different, partly negative bytes,
// so a swapped or shifted entry would not compare equal.
TEST(TranslateStub, ClientBlockTravelsUnchanged) {
    ClientBlock block{};
    for (int i = 0; i < 20; ++i)
        block[i] = i * 0x01010101 - 5;
    const uint8_t text[8] = {'a', 'b', 'c', 0};
    const auto decoded = decodeTranslateRequest(encodeTranslateRequest(block, 1, text), {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->clientBlock, block);
}

// Each size is the length plus two, rounded up to a multiple of four: 3 gives 5 and so 8, 7 gives
// 9 and so 12, and 4094 gives exactly 4096.
TEST(TranslateStub, TextSizeRule) {
    const std::vector<std::pair<size_t, uint32_t>> rows = {{0, 4}, {1, 4},  {2, 4},  {3, 8},
                                                           {4, 8}, {7, 12}, {8, 12}, {4094, 4096}};
    for (const auto& [length, size] : rows)
        EXPECT_EQ(TranslateTextSize(length), size) << length;
}

// The cut never ends inside a multi-byte sequence. With 4092 'a' the three-byte euro sign covers
// bytes 4092-4094, so a 4094-byte limit drops it and keeps 4092. With 4091 'a' the sign ends at
// 4093, so 4094 bytes are kept and the 'b' after it is cut.
TEST(TranslateStub, CutKeepsUtf8SequencesWhole) {
    struct Row {
        std::string text;
        size_t max;
        size_t expected;
    };
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const std::vector<Row> rows = {
        {std::string(4094, 'a'), 4094, 4094},
        {std::string(5000, 'a'), 4094, 4094},
        {std::string(4093, 'a') + euro, 4094, 4093},
        {std::string(4092, 'a') + euro, 4094, 4092},
        {std::string(4091, 'a') + euro + "b", 4094, 4094},
        {std::string(4093, 'a') + "\xC3\xA9", 4094, 4093},
        {std::string(5000, '\x80'), 4094, 4091}, // not UTF-8: cut after three steps back at most
    };
    for (const auto& row : rows)
        EXPECT_EQ(CutAtUtf8Boundary(row.text, row.max).size(), row.expected) << row.text.size();
}

// The reply text carries its trailing NUL, so the length of 6 counts it.
TEST(TranslateStub, VectorReplyDecodes) {
    const auto reply = decodeTranslateResponse(fromHex(testsupport::translateReplyStubHex), {});
    ASSERT_TRUE(reply && reply->text);
    EXPECT_EQ(reply->length, 6u);
    EXPECT_EQ(*reply->text, std::string("Salut\0", 6));
    EXPECT_EQ(reply->status, 0u);
}

struct ReplyRow {
    const char* name;
    TranslateReply reply;
};

// A null text (referent 0), a text with no NUL, a non-zero status and a text whose length is a
// multiple of four must each survive encoding and decoding in little- and big-endian form.
TEST(TranslateStub, RepliesRoundTripInBothByteOrders) {
    const std::vector<ReplyRow> rows = {
        {"referent 0", {0, std::nullopt, 0}},
        {"no NUL", {5, std::string("Hello"), 0}},
        {"status", {0, std::nullopt, 0x12345678}},
        {"aligned", {8, std::string("12345678"), 0}},
    };
    for (const auto& row : rows)
        for (auto drep :
             {rpc::DataRepresentation::littleEndian(), rpc::DataRepresentation::bigEndian()}) {
            const auto stub = encodeTranslateResponse(row.reply, drep);
            const auto decoded = decodeTranslateResponse(stub, drep);
            ASSERT_TRUE(decoded) << row.name;
            EXPECT_EQ(decoded->length, row.reply.length) << row.name;
            EXPECT_EQ(decoded->text, row.reply.text) << row.name;
            EXPECT_EQ(decoded->status, row.reply.status) << row.name;
            // Every strict prefix of a valid stub, down to zero bytes, must be rejected, so the
            // decoder has to check the remaining size before each field.
            for (size_t cut = 0; cut < stub.size(); ++cut)
                EXPECT_FALSE(decodeTranslateResponse(std::span(stub).first(cut), drep))
                    << row.name << " cut " << cut;
        }
}

// The maximum count claims far more bytes than the three present and disagrees with the length of
// 3, so the decoder must reject the reply rather than trust either value.
TEST(TranslateStub, MaximumCountMustMatchLength) {
    rpc::NdrWriter out;
    out.writeU32(3);          // length
    out.writeU32(0x20000);    // referent
    out.writeU32(0x7FFFFFFF); // maximum count far beyond the data
    out.writeBytes(std::string_view("abc"));
    out.writeU32(0);
    EXPECT_FALSE(decodeTranslateResponse(out.data(), {}));
}

// The code is printed as an unsigned decimal followed by a newline, so 0xFFFFFFFF appears as
// 4294967295.
TEST(TranslateStub, ErrorText) {
    EXPECT_EQ(TranslationErrorText(1722), "Translation Error = 1722\n");
    EXPECT_EQ(TranslationErrorText(0xFFFFFFFF), "Translation Error = 4294967295\n");
}
