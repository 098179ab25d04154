/*
 * Tests the IrcLines builders. Each builder returns one protocol line without a line ending, or an
 * empty QByteArray when an argument cannot be placed on the line unchanged. The table checks each
 * result byte for byte, and that no line, refused or not, contains CR, LF or NUL. The table shows
 * the rules: name-like parameters must not be empty, start with ':', or contain a space, a line
 * break or NUL; free text is placed last, with a colon added when needed, and has its line breaks
 * turned into spaces. Further tests cover SASL PLAIN chunking and parsing a built message back.
 */
#include "control/irc/IrcLines.h"

#include "IrcTestPrinters.h"

#include "control/irc/IrcParser.h"
#include "control/irc/IrcWireText.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace IrcLines;

struct LineRow {
    // Used as the test name and for printing a failing row.
    const char* name;
    // The builder is called when the table is built, so every row's line exists before any test
    // runs.
    QByteArray built;
    QByteArray expected; // empty: the builder must refuse
};

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

// Each of these must be refused wherever a builder takes a name. The NUL string is built with an
// explicit length of 3 so the NUL is kept, and QString() covers the null string.
const QString bad[] = {QStringLiteral("a b"),  QStringLiteral("a\r\nb"),
                       QStringLiteral("a\nb"), QString::fromLatin1("a\0b", 3),
                       QStringLiteral(":a"),   QString()};

// Row results the builders must produce. A parameter with a space moves to the trailing ":" form,
// as in PASS and PONG. A run of CR, LF and NUL in free text becomes one space, as in "x\r\ny"
// giving "x y". An empty QUIT or AWAY reason drops the parameter, but an empty topic or message
// keeps ":". CTCP bodies are wrapped in \x01 with inner \x01 removed. DATA and PROP escape line
// breaks and backslashes instead of replacing them. Tag values escape ';' and space.
std::vector<LineRow> rows() {
    // A non-ASCII message, which must go on the wire as UTF-8.
    const QString u = QStringLiteral(u"h\u00e9");
    return {
        {"pass", passLine("s3cret"), "PASS s3cret"},
        {"pass_with_space", passLine("two words"), "PASS :two words"},
        {"pass_with_newline", passLine("a\nb"), ""},
        {"nick", nickLine("alice"), "NICK alice"},
        {"user", userLine("alice", "Alice A."), "USER alice 0 * :Alice A."},
        {"user_realname_breaks", userLine("al", "x\r\ny"), "USER al 0 * :x y"},
        {"cap_ls", capLsLine(), "CAP LS 302"},
        {"cap_req", capReqLine({"multi-prefix", "sasl"}), "CAP REQ :multi-prefix sasl"},
        {"cap_req_bad", capReqLine({"a b"}), ""},
        {"cap_end", capEndLine(), "CAP END"},
        {"authenticate", authenticateLine("PLAIN"), "AUTHENTICATE PLAIN"},
        {"ping", pingLine("1700000000"), "PING :1700000000"},
        {"pong", pongLine("irc.test.local"), "PONG irc.test.local"},
        {"pong_spaced_token", pongLine("a b"), "PONG :a b"},
        {"quit", quitLine("Bye now"), "QUIT :Bye now"},
        {"quit_empty", quitLine({}), "QUIT"},
        {"quit_translated_with_breaks", quitLine(QString::fromLatin1("Au revoir\r\n\0!", 13)),
         "QUIT :Au revoir !"},
        {"oper", operLine("oper", "operpass"), "OPER oper operpass"},
        {"userhost", userhostLine("alice"), "USERHOST alice"},
        {"join", joinLine("#t"), "JOIN #t"},
        {"join_key", joinLine("#t", "sesame"), "JOIN #t sesame"},
        {"join_key_comma", joinLine("#t", "a,b"), ""},
        {"join_key_space", joinLine("#t", "a b"), ""},
        {"join_room_newline", joinLine("#t\r\nQUIT"), ""},
        {"part", partLine("#t"), "PART #t"},
        {"part_reason", partLine("#t", "later"), "PART #t :later"},
        {"names", namesLine("#t"), "NAMES #t"},
        {"topic", topicLine("#t", "hello world"), "TOPIC #t :hello world"},
        {"topic_clear", topicLine("#t", {}), "TOPIC #t :"},
        {"topic_query", topicQueryLine("#t"), "TOPIC #t"},
        {"kick", kickLine("#room", "bob", "be nice"), "KICK #room bob :be nice"},
        {"kick_no_reason", kickLine("#room", "bob", {}), "KICK #room bob"},
        {"kick_nick_space", kickLine("#room", "bo b", "x"), ""},
        {"invite", inviteLine("bob", "#t"), "INVITE bob #t"},
        {"mode_query", modeLine("#t"), "MODE #t"},
        {"mode_args", modeLine("#t", "+ov-v", {"a", "b", "c"}), "MODE #t +ov-v a b c"},
        {"mode_key", modeLine("#t", "+k", {"sesame"}), "MODE #t +k sesame"},
        {"mode_bad_arg", modeLine("#t", "+k", {":x"}), ""},
        {"mode_args_without_modes", modeLine("#t", {}, {"a"}), ""},
        {"user_mode", modeLine("alice", "+i"), "MODE alice +i"},
        {"list", listLine(), "LIST"},
        {"list_filter", listLine(">3,<100"), "LIST >3,<100"},
        {"who", whoLine("#t"), "WHO #t"},
        {"whois", whoisLine("bob"), "WHOIS bob"},
        {"away", awayLine("Gone fishing"), "AWAY :Gone fishing"},
        {"back", awayLine({}), "AWAY"},
        {"silence", silenceLine("+bob!*@*"), "SILENCE +bob!*@*"},
        {"privmsg", privmsgLine("#t", "hi :) there"), "PRIVMSG #t :hi :) there"},
        {"privmsg_utf8", privmsgLine("#t", u), "PRIVMSG #t :h\xC3\xA9"},
        {"privmsg_empty_text", privmsgLine("#t", {}), "PRIVMSG #t :"},
        {"privmsg_many", privmsgLine("a,b", "x"), "PRIVMSG a,b :x"},
        {"notice", noticeLine("bob", "psst"), "NOTICE bob :psst"},
        {"action", actionLine("#t", "waves"),
         "PRIVMSG #t :\x01"
         "ACTION waves\x01"},
        {"action_strips_delimiter",
         actionLine("#t", "a\x01"
                          "b\nc"),
         "PRIVMSG #t :\x01"
         "ACTION ab c\x01"},
        {"thought", thoughtLine("#t", "hmm"),
         "PRIVMSG #t :\x01"
         "ACTION thinks . o O ( hmm )\x01"},
        {"sound", soundLine("#t", "ding.wav", "listen"),
         "PRIVMSG #t :\x01SOUND ding.wav listen\x01"},
        {"sound_no_text", soundLine("#t", "ding.wav"), "PRIVMSG #t :\x01SOUND ding.wav\x01"},
        {"sound_spaced_file", soundLine("#t", "my ding.wav"), ""},
        {"away_notice", awayNoticeLine("#t", "Gone Fishing"),
         "NOTICE #t :\x01"
         "AWAY Gone Fishing\x01"},
        {"away_notice_empty", awayNoticeLine("#t", {}),
         "NOTICE #t :\x01"
         "AWAY\x01"},
        {"data_notice", dataNoticeLine("bob", "ORG.X", "1 2"),
         "NOTICE bob :\x01"
         "DATA ORG.X 1 2\x01"},
        {"ctcp_reply", ctcpReplyLine("bob", "VERSION", "Parlevox 1.0"),
         "NOTICE bob :\x01VERSION Parlevox 1.0\x01"},
        {"tagmsg_data", tagmsgDataLine("#t", "a;b c"), "@+parlevox/data=a\\:b\\sc TAGMSG #t"},
        {"with_tags", withTags({{"+channel-context", "#t"}}, privmsgLine("bob", "x")),
         "@+channel-context=#t PRIVMSG bob :x"},
        {"with_flag_tag", withTags({{"+parlevox/thought", ""}}, actionLine("#t", "x")),
         "@+parlevox/thought PRIVMSG #t :\x01"
         "ACTION x\x01"},
        {"with_bad_tag_key", withTags({{"a b", "x"}}, privmsgLine("bob", "x")), ""},
        {"with_tags_on_refused_line", withTags({{"k", "v"}}, nickLine("a b")), ""},
        {"ircx", ircxLine(), "IRCX"},
        {"isircx", isircxLine(), "ISIRCX"},
        {"mode_isircx", modeIsircxLine(), "MODE ISIRCX"},
        {"whisper", whisperLine("#r", "bob", "psst"), "WHISPER #r bob :psst"},
        {"whisper_list", whisperLine("#r", "bob,carol", "psst"), "WHISPER #r bob,carol :psst"},
        {"data", dataLine("#r", "ORG.X", "a\nb\\c"), "DATA #r ORG.X :a\\nb\\\\c"},
        {"prop_query", propQueryLine("#r", {"TOPIC", "LANGUAGE", "ONJOIN", "ONPART"}),
         "PROP #r TOPIC,LANGUAGE,ONJOIN,ONPART"},
        {"prop_set", propSetLine("#r", "LANGUAGE", "en"), "PROP #r LANGUAGE :en"},
        {"prop_set_multiline", propSetLine("#r", "ONJOIN", "Hi\nthere"),
         "PROP #r ONJOIN :Hi\\nthere"},
        {"prop_delete", propSetLine("#r", "MEMBERKEY", {}), "PROP #r MEMBERKEY :"},
        {"listx", listxLine({"N=*chat*", ">2"}, 200), "LISTX N=*chat*,>2 200"},
        {"listx_bare", listxLine({}, 0), "LISTX"},
        {"access_add_deny", accessAddLine("$", "DENY", "*!*@*$*", 10, "flood"),
         "ACCESS $ ADD DENY *!*@*$* 10 :flood"},
        {"access_add_plain", accessAddLine("#r", "DENY", "bob!*@*$*"),
         "ACCESS #r ADD DENY bob!*@*$*"},
        {"access_reason_without_time", accessAddLine("#r", "DENY", "m", -1, "x"), ""},
        {"access_delete", accessDeleteLine("#r", "DENY", "bob!*@*$*"),
         "ACCESS #r DELETE DENY bob!*@*$*"},
        {"access_list", accessListLine("#r"), "ACCESS #r LIST"},
        {"kill", killLine("bob", "spam"), "KILL bob :spam"},
        {"create", createLine("#r", "+c"), "CREATE #r +c"},
    };
}

class Builders : public testing::TestWithParam<LineRow> {};

TEST_P(Builders, BuildExactly) {
    // An empty expected value means the builder had to refuse.
    EXPECT_EQ(GetParam().built, GetParam().expected);
    // Checked for every row, refused or not.
    EXPECT_FALSE(GetParam().built.contains('\r') || GetParam().built.contains('\n') ||
                 GetParam().built.contains('\0'));
}

INSTANTIATE_TEST_SUITE_P(LineTests, Builders, testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Feeds every unsafe value into each builder that takes a name-like parameter, in whichever
// position that builder takes it.
TEST(LineTests, EveryNameParameterRefusesUnsafeValues) {
    for (const QString& b : bad) {
        // Shows an embedded NUL as "\0" in the trace, so the failing value can be read.
        const QString shown = QString(b).replace(QChar(0), QLatin1String("\\0"));
        SCOPED_TRACE(shown.toStdString());
        EXPECT_TRUE(nickLine(b).isEmpty());
        EXPECT_TRUE(joinLine(b).isEmpty());
        EXPECT_TRUE(partLine(b, "x").isEmpty());
        EXPECT_TRUE(kickLine("#t", b, "x").isEmpty());
        EXPECT_TRUE(inviteLine(b, "#t").isEmpty());
        EXPECT_TRUE(privmsgLine(b, "x").isEmpty());
        EXPECT_TRUE(whisperLine("#r", b, "x").isEmpty());
        EXPECT_TRUE(modeLine(b, "+o").isEmpty());
        EXPECT_TRUE(whoisLine(b).isEmpty());
        EXPECT_TRUE(topicLine(b, "x").isEmpty());
    }
}

// Each row gives a password length, the number of AUTHENTICATE lines expected, and the length of
// the last one.
TEST(LineTests, SaslPlainPayloadIsChunkedAt400) {
    struct Row {
        int passwordLength;
        int lines;
        int lastLength;
    };
    // authzid "u" NUL authcid "u" NUL password: base64 of 4 + n bytes; 300 bytes give exactly
    // 400 characters, which must be followed by "AUTHENTICATE +".
    for (const Row& row : std::vector<Row>{{10, 1, 33}, {296, 2, 14}, {298, 2, 17}}) {
        const auto lines = saslPlainLines("u", "u", QString(row.passwordLength, QLatin1Char('p')));
        ASSERT_EQ(lines.size(), row.lines) << row.passwordLength;
        EXPECT_EQ(lines.last().size(), row.lastLength) << row.passwordLength;
    }
    // A payload under 400 characters fits in one line, with no "+" line after it.
    const auto lines = saslPlainLines("saslacct", "saslacct", "sesame1234");
    EXPECT_EQ(lines, QList<QByteArray>{"AUTHENTICATE c2FzbGFjY3QAc2FzbGFjY3QAc2VzYW1lMTIzNA=="});
}

TEST(LineTests, BuiltMessagesParseBackToTheirText) {
    // A non-ASCII message containing ":)" must come back as the same two parameters. This shows
    // the built line is encoded as UTF-8 and that a colon inside the trailing text does not split
    // it.
    const QString text = QStringLiteral(u"caf\u00e9 :) \u20ac");
    const auto m = ParseIrcLine(privmsgLine("#t", text));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->params, (QStringList{"#t", text}));
}

} // namespace
