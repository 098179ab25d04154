/*
 * Tests the IRC line parser and serializer, and IrcMessage's accessors for the source and numeric
 * verbs. Shared vectors from parservectors drive the split, join and userhost tests; lineRows adds
 * server lines, text-encoding fallbacks and lines that must be rejected. ParseIrcLine returns an
 * optional IrcMessage with the verb in upper case, so expected messages have their command
 * uppercased before comparison. Other tests cover very long and binary lines, numeric verbs and
 * tag-value escaping.
 */
#include "control/irc/IrcParser.h"

#include "IrcTestPrinters.h"
#include "ParserVectors.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace parservectors;

// QMap::insert replaces an earlier value, so a repeated key in a vector keeps its last value.
QMap<QString, QString> toTags(const TagList& tags) {
    QMap<QString, QString> out;
    for (const auto& [k, v] : tags)
        out.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return out;
}

QStringList toList(const TextList& items) {
    QStringList out;
    for (const char* s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// Builds the message in IrcMessage's field order: tags, source prefix, command, then parameters.
IrcMessage messageOf(const TagList& tags, const char* source, const char* verb,
                     const TextList& params) {
    return IrcMessage{toTags(tags), QString::fromUtf8(source), QString::fromUtf8(verb),
                      toList(params)};
}

class MsgSplit : public testing::TestWithParam<SplitVector> {};

TEST_P(MsgSplit, ParsesTheVector) {
    const SplitVector& v = GetParam();
    IrcMessage expected = messageOf(v.tags, v.source, v.verb, v.params);
    // The parser uppercases verbs, so the vector's verb is uppercased to match.
    expected.command = expected.command.toUpper();
    EXPECT_EQ(ParseIrcLine(QByteArrayView(v.input)), expected);
}

INSTANTIATE_TEST_SUITE_P(ParserTests, MsgSplit, testing::ValuesIn(msgSplitVectors),
                         [](const auto& info) { return VectorName(info.index, info.param.input); });

class MsgJoin : public testing::TestWithParam<JoinVector> {};

TEST_P(MsgJoin, SerializesToOneOfTheAcceptedForms) {
    const JoinVector& v = GetParam();
    const IrcMessage message = messageOf(v.tags, v.source, v.verb, v.params);
    // Several serialized forms can be valid (for example, whether the last parameter gets a
    // colon), so the line only has to equal one of the vector's accepted forms.
    const QByteArray line = SerializeIrcMessage(message);
    std::vector<std::string> accepted(v.matches.begin(), v.matches.end());
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), line.toStdString()), accepted.end())
        << v.desc << ": " << line.toStdString();
    // And what we write reads back as the same value.
    IrcMessage upper = message;
    upper.command = upper.command.toUpper();
    EXPECT_EQ(ParseIrcLine(line), upper);
}

INSTANTIATE_TEST_SUITE_P(ParserTests, MsgJoin, testing::ValuesIn(msgJoinVectors),
                         [](const auto& info) { return VectorName(info.index, info.param.desc); });

class UserhostSplit : public testing::TestWithParam<UserhostVector> {};

TEST_P(UserhostSplit, SplitsTheSource) {
    const UserhostVector& v = GetParam();
    // Only the source is set; nick(), user() and host() are all derived from it.
    IrcMessage m;
    m.prefix = QString::fromUtf8(v.source);
    EXPECT_EQ(m.nick(), QString::fromUtf8(v.nick));
    EXPECT_EQ(m.user(), QString::fromUtf8(v.user));
    EXPECT_EQ(m.host(), QString::fromUtf8(v.host));
}

INSTANTIATE_TEST_SUITE_P(ParserTests, UserhostSplit, testing::ValuesIn(userhostVectors),
                         [](const auto& info) {
                             return VectorName(info.index, info.param.source);
                         });

// Lines seen from real and IRCX servers, broken lines and foreign encodings.
struct LineRow {
    const char* name;
    QByteArray input;
    std::optional<IrcMessage> expected;
};

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

// Builds an expected message with no tags.
IrcMessage msg(const char* prefix, const char* command, QStringList params) {
    return IrcMessage{{}, QString::fromUtf8(prefix), QString::fromUtf8(command), params};
}

// Line endings are cut, whether CRLF, a bare LF or extra CRs. A trailing parameter is stored like
// any other, and keeps its inner and trailing spaces. Each piece of the line is decoded on its
// own: valid UTF-8 is read as UTF-8, and anything else, including overlong, surrogate or truncated
// sequences, is read as CP1252, where 0x81 becomes U+0081. Empty tag keys are dropped. A line with
// no command, or with a second source or tags after the source, gives nullopt.
const std::vector<LineRow> lineRows = {
    {"crlf", ":srv PING :tok\r\n", msg("srv", "PING", {"tok"})},
    {"bare_lf", "PING tok\n", msg("", "PING", {"tok"})},
    {"bare_cr_and_mixed_end", "PING tok\r\r\n", msg("", "PING", {"tok"})},
    {"lower_case_verb", ":a!b@c privmsg #t :hi", msg("a!b@c", "PRIVMSG", {"#t", "hi"})},
    {"trailing_is_an_ordinary_param", ":a MODE #t +v :bob", msg("a", "MODE", {"#t", "+v", "bob"})},
    {"authenticate_plus", "AUTHENTICATE :+", msg("", "AUTHENTICATE", {"+"})},
    {"names_trailing_space", ":s 353 me = #t :@a +b c ",
     msg("s", "353", {"me", "=", "#t", "@a +b c "})},
    {"leading_spaces", "   :s 001 me :hi", msg("s", "001", {"me", "hi"})},
    {"ircx_800", ":srv 800 alice 1 0 ANON 512 *",
     msg("srv", "800", {"alice", "1", "0", "ANON", "512", "*"})},
    {"ircx_whisper", ":bob!u@h WHISPER #r alice :psst there",
     msg("bob!u@h", "WHISPER", {"#r", "alice", "psst there"})},
    {"ircx_listx_row", ":srv 812 alice %#My\\bRoom +tn 3 50 :topic text",
     msg("srv", "812", {"alice", "%#My\\bRoom", "+tn", "3", "50", "topic text"})},
    {"ircx_prop", ":srv 818 alice #r LANGUAGE :en",
     msg("srv", "818", {"alice", "#r", "LANGUAGE", "en"})},
    {"ircx_room_source", ":#r PRIVMSG #r :Welcome", msg("#r", "PRIVMSG", {"#r", "Welcome"})},
    {"ircx_data", ":a!u@h DATA #r ORG.X :payload",
     msg("a!u@h", "DATA", {"#r", "ORG.X", "payload"})},
    {"utf8_text", ":a PRIVMSG #t :h\xC3\xA9llo \xE2\x82\xAC",
     msg("a", "PRIVMSG", {"#t", QString::fromUtf8("h\xC3\xA9llo \xE2\x82\xAC")})},
    {"latin1_text", ":a PRIVMSG #t :caf\xE9",
     msg("a", "PRIVMSG", {"#t", QStringLiteral(u"caf\u00E9")})},
    {"cp1252_specials", ":a PRIVMSG #t :\x80 \x93q\x94 \x81",
     msg("a", "PRIVMSG", {"#t", QStringLiteral(u"\u20AC \u201Cq\u201D \u0081")})},
    {"mixed_per_piece", ":n\xC3\xA9!u@h PRIVMSG #t :\xE9t\xE9",
     msg(reinterpret_cast<const char*>(u8"n\u00e9!u@h"), "PRIVMSG",
         {"#t", QStringLiteral(u"\u00E9t\u00E9")})},
    {"overlong_utf8_is_cp1252", ":a PRIVMSG #t :\xC0\xAF",
     msg("a", "PRIVMSG", {"#t", QStringLiteral(u"\u00C0\u00AF")})},
    {"surrogate_utf8_is_cp1252", ":a PRIVMSG #t :\xED\xA0\x80",
     msg("a", "PRIVMSG", {"#t", QStringLiteral(u"\u00ED\u00A0\u20AC")})},
    {"truncated_utf8_is_cp1252", ":a PRIVMSG #t :ab\xE2\x82",
     msg("a", "PRIVMSG", {"#t", QStringLiteral(u"ab\u00E2\u201A")})},
    {"empty_tag_key_ignored", "@=x;;k=v PING", IrcMessage{{{"k", "v"}}, {}, "PING", {}}},
    {"empty", "", std::nullopt},
    {"only_line_end", "\r\n", std::nullopt},
    {"only_spaces", "    ", std::nullopt},
    {"only_tags", "@a=b", std::nullopt},
    {"only_tags_and_space", "@a=b   ", std::nullopt},
    {"only_prefix", ":server.name", std::nullopt},
    {"prefix_and_spaces", ":server.name   \r\n", std::nullopt},
    {"second_prefix_is_no_command", ": :bob PRIVMSG #t :x", std::nullopt},
    {"tags_after_source_are_no_command", ":a @b=c PRIVMSG #t :x", std::nullopt},
};

class ParserLines : public testing::TestWithParam<LineRow> {};

TEST_P(ParserLines, ParsesToTheExpectedValue) {
    EXPECT_EQ(ParseIrcLine(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ParserTests, ParserLines, testing::ValuesIn(lineRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParserTests, LongLinesKeepEveryByte) {
    // Lines far past the usual 512-byte limit, with an 8000-byte tag, must keep every byte of the
    // text and the tag.
    for (const int size : {600, 9000, 70000}) {
        const QByteArray text(size, 'x');
        const auto m = ParseIrcLine("@t=" + QByteArray(8000, 'v') + " :a PRIVMSG #t :" + text);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->params.value(1).size(), size);
        EXPECT_EQ(m->tags.value("t").size(), 8000);
    }
}

TEST(ParserTests, NulAndControlBytesAreKeptNotDropped) {
    // The explicit length of 19 keeps the NUL and the bytes after it in the view; both must reach
    // the parameter.
    const auto m = ParseIrcLine(QByteArrayView(":a PRIVMSG #t :x\0y\x01", 19));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->params.value(1), QString::fromLatin1("x\0y\x01", 4));
}

struct NumericRow {
    const char* command;
    int numeric;
};

// Only a command of exactly three digits is numeric. "001" gives 1, while "12", "1234" and "4a3"
// give -1. isNumeric() must agree with numeric() >= 0.
TEST(ParserTests, NumericVerbs) {
    const std::vector<NumericRow> rows = {{"001", 1},   {"433", 433}, {"999", 999}, {"PRIVMSG", -1},
                                          {"1234", -1}, {"12", -1},   {"4a3", -1}};
    for (const auto& row : rows) {
        IrcMessage m;
        m.command = QString::fromLatin1(row.command);
        EXPECT_EQ(m.numeric(), row.numeric) << row.command;
        EXPECT_EQ(m.isNumeric(), row.numeric >= 0) << row.command;
    }
}

TEST(ParserTests, TagEscapesRoundTrip) {
    const QString value = QStringLiteral(u"a;b c\\d\r\ne\u00e9");
    // ';' becomes \:, a space \s, a backslash \\, and CR and LF \r and \n. Non-ASCII characters
    // stay as they are, and unescaping must return the original value exactly.
    EXPECT_EQ(EscapeTagValue(value), QStringLiteral(u"a\\:b\\sc\\\\d\\r\\ne\u00e9"));
    EXPECT_EQ(UnescapeTagValue(EscapeTagValue(value)), value);
}

} // namespace
