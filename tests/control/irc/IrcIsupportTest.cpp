/*
 * Tests how 005 (ISUPPORT) lines update an IrcIsupport. Each line goes through ParseIrcLine, then
 * IsupportParse merges its tokens into a base state and returns the merged copy, so lines are
 * applied by passing the previous result back in. The server rows check what each token sets, and
 * show the defaults where a token is absent. The other tests cover how mode letters are
 * classified, tokens accumulating across lines, "-TOKEN" negation, value unescaping and bad-value
 * rejection, and lines that carry no tokens.
 */
#include "control/irc/IrcIsupport.h"

#include "IrcTestPrinters.h"

#include "control/irc/IrcParser.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// If the line does not parse, the base comes back unchanged. With the default base, missing tokens
// keep the defaults shown by the rows: NICKLEN 9, PREFIX (ov)@+, CHANTYPES "#&", CHANMODES
// b,k,l,imnpst and Rfc1459 case mapping.
IrcIsupport parse(const char* line, const IrcIsupport& base = {}) {
    const auto message = ParseIrcLine(QByteArrayView(line));
    return message ? IsupportParse(*message, base) : base;
}

using Kind = IrcIsupport::ModeKind;

// The 005 lines of the servers we test against (observed on loopback).
struct ServerRow {
    const char* name;
    const char* line;
    // The two halves of PREFIX: mode letters in parentheses, then their status characters in the
    // same order.
    const char* prefixModes;
    const char* prefixChars;
    const char* chanModes; // A,B,C,D
    IrcCaseMapping caseMapping;
    int nickLen;
    const char* chanTypes;
};

// Lets gtest print a failing row by its name instead of dumping its fields.
void PrintTo(const ServerRow& row, std::ostream* os) {
    *os << row.name;
}

// Expectations for tokens a line omits are the defaults. For example, the row without NICKLEN or
// CASEMAPPING expects 9 and Rfc1459, and the row with only CASEMAPPING expects the default PREFIX
// and CHANMODES.
const std::vector<ServerRow> serverRows = {
    {"ngircd",
     ":irc.test.local 005 alice RFC2812 IRCD=ngIRCd CHARSET=UTF-8 CASEMAPPING=ascii "
     "PREFIX=(qaohv)~&@%+ CHANTYPES=#&+ CHANMODES=beI,k,l,imMnOPQRstVz CHANLIMIT=#&+:10 "
     "NICKLEN=9 :are supported on this server",
     "qaohv", "~&@%+", "beI,k,l,imMnOPQRstVz", IrcCaseMapping::Ascii, 9, "#&+"},
    {"inspircd",
     ":irc.test.local 005 alice AWAYLEN=200 CASEMAPPING=rfc1459 CHANMODES=b,k,l,KMRimnprst "
     "CHANTYPES=# NICKLEN=30 PREFIX=(qaohv)~&@%+ :are supported by this server",
     "qaohv", "~&@%+", "b,k,l,KMRimnprst", IrcCaseMapping::Rfc1459, 30, "#"},
    {"hybrid",
     ":irc.test.local 005 alice CASEMAPPING=ascii PREFIX=(ohv)@%+ "
     "CHANMODES=Ibe,k,l,CKLMNOQRSTVZcimnprstz NICKLEN=30 :are supported by this server",
     "ohv", "@%+", "Ibe,k,l,CKLMNOQRSTVZcimnprstz", IrcCaseMapping::Ascii, 30, "#&"},
    {"irc2",
     ":irc.test.local 005 alice RFC2812 PREFIX=(ov)@+ CHANTYPES=#&!+ MODES=3 "
     "CHANMODES=beIR,k,l,imnpstaqr :are supported by this server",
     "ov", "@+", "beIR,k,l,imnpstaqr", IrcCaseMapping::Rfc1459, 9, "#&!+"},
    {"strict_casemapping", ":s 005 a CASEMAPPING=rfc1459-strict :x", "ov", "@+", "b,k,l,imnpst",
     IrcCaseMapping::Rfc1459Strict, 9, "#&"},
};

class ServerIsupport : public testing::TestWithParam<ServerRow> {};

TEST_P(ServerIsupport, ReadsTheTokens) {
    const ServerRow& r = GetParam();
    const IrcIsupport s = parse(r.line);
    EXPECT_EQ(s.prefixModes, QString::fromLatin1(r.prefixModes));
    EXPECT_EQ(s.prefixChars, QString::fromLatin1(r.prefixChars));
    // CHANMODES is stored as four groups; joining them with commas must give back the token's
    // text, so an empty group still keeps its comma.
    EXPECT_EQ(QStringList({s.chanModesA, s.chanModesB, s.chanModesC, s.chanModesD})
                  .join(QLatin1Char(',')),
              QString::fromLatin1(r.chanModes));
    EXPECT_EQ(s.caseMapping, r.caseMapping);
    EXPECT_EQ(s.nickLen, r.nickLen);
    EXPECT_EQ(s.chanTypes, QString::fromLatin1(r.chanTypes));
}

INSTANTIATE_TEST_SUITE_P(IsupportTests, ServerIsupport, testing::ValuesIn(serverRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsupportTests, ModeKindsFollowPrefixAndChanmodes) {
    // Relies on the order of serverRows: entry 3 lists 'q' in CHANMODES group D, and entry 0 lists
    // 'q' in PREFIX.
    const IrcIsupport irc2 = parse(serverRows[3].line);
    const IrcIsupport ngircd = parse(serverRows[0].line);
    struct Row {
        const IrcIsupport* s;
        char letter;
        Kind kind;
    };
    // A PREFIX letter is Prefix. CHANMODES group A is List, B is AlwaysArg, C is SetArg and D is
    // NoArg. A letter found nowhere, such as 'Y', is also NoArg.
    const std::vector<Row> rows = {
        {&irc2, 'q', Kind::NoArg}, // quiet is a plain flag on irc2
        {&ngircd, 'q', Kind::Prefix},    {&ngircd, 'b', Kind::List},   {&ngircd, 'I', Kind::List},
        {&ngircd, 'k', Kind::AlwaysArg}, {&ngircd, 'l', Kind::SetArg}, {&ngircd, 't', Kind::NoArg},
        {&ngircd, 'Y', Kind::NoArg},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.s->modeKind(QLatin1Char(r.letter)), r.kind) << r.letter;
    // Prefix characters and modes are paired by position: '%' is the fourth character of "~&@%+",
    // so it maps to 'h', the fourth letter of "qaohv". An unknown prefix gives a null QChar.
    EXPECT_EQ(ngircd.modeForPrefix(QLatin1Char('%')), QLatin1Char('h'));
    EXPECT_EQ(ngircd.prefixForMode(QLatin1Char('q')), QLatin1Char('~'));
    EXPECT_TRUE(ngircd.modeForPrefix(QLatin1Char('!')).isNull());
    // A name counts as a channel when its first character is in CHANTYPES, here "#&+".
    EXPECT_TRUE(ngircd.isChannelName(u"+local"));
    EXPECT_FALSE(ngircd.isChannelName(u"alice"));
}

TEST(IsupportTests, LinesAccumulateAndNegationRestoresDefaults) {
    // PREFIX with '.' as a status character is still accepted. Values set by the first line must
    // survive the second line, which never mentions them.
    IrcIsupport s = parse(":s 005 me PREFIX=(qov).@+ NETWORK=Test SAFELIST :are supported");
    s = parse(":s 005 me NICKLEN=16 TOPICLEN=300 IRCX :are supported", s);
    EXPECT_EQ(s.prefixChars, QStringLiteral(".@+"));
    EXPECT_EQ(s.network, QStringLiteral("Test"));
    EXPECT_TRUE(s.safeList);
    EXPECT_TRUE(s.ircx);
    EXPECT_EQ(s.nickLen, 16);
    EXPECT_EQ(s.topicLen, 300);
    // Negation returns PREFIX, SAFELIST and NICKLEN to their defaults and removes the token from
    // tokens. Negating a token that was never set is harmless. TOPICLEN, which was not negated,
    // stays.
    s = parse(":s 005 me -PREFIX -SAFELIST -NICKLEN -UNKNOWN :are supported", s);
    EXPECT_EQ(s.prefixModes, QStringLiteral("ov"));
    EXPECT_FALSE(s.safeList);
    EXPECT_EQ(s.nickLen, 9);
    EXPECT_FALSE(s.tokens.contains("PREFIX"));
    EXPECT_TRUE(s.tokens.contains("TOPICLEN"));
}

TEST(IsupportTests, ValuesAreUnescapedAndBadValuesIgnored) {
    // \x20, \x3D and \x5C escapes in NETWORK become a space, '=' and a backslash. Bad values are
    // ignored and the defaults stay: NICKLEN=abc, MODES=-4, a PREFIX with more letters than
    // characters, and a CHANMODES with only two groups.
    const IrcIsupport s = parse(":s 005 me NETWORK=My\\x20Net\\x3D1\\x5C NICKLEN=abc MODES=-4 "
                                "PREFIX=(ov)@ CHANMODES=b,k TARGMAX=PRIVMSG:4,NOTICE:,JOIN:x "
                                "ELIST=cmntu :are supported");
    EXPECT_EQ(s.network, QStringLiteral("My Net=1\\"));
    EXPECT_EQ(s.nickLen, 9);
    EXPECT_EQ(s.modes, 3);
    EXPECT_EQ(s.prefixModes, QStringLiteral("ov"));
    EXPECT_EQ(s.prefixChars, QStringLiteral("@+"));
    EXPECT_EQ(s.chanModesD, QStringLiteral("imnpst"));
    // TARGMAX commands are looked up regardless of case. An empty limit gives -1 (no limit), and
    // the non-numeric "JOIN:x" gives 1.
    EXPECT_EQ(s.targetLimit(u"privmsg"), 4);
    EXPECT_EQ(s.targetLimit(u"NOTICE"), -1);
    EXPECT_EQ(s.targetLimit(u"JOIN"), 1);
    // ELIST letters are stored in upper case.
    EXPECT_EQ(s.elist, QStringLiteral("CMNTU"));
}

TEST(IsupportTests, ShortLinesChangeNothing) {
    // The IRCX defaults start with PREFIX letters "qov" and a longer group D than the plain
    // defaults.
    const IrcIsupport base = IrcIsupport::ircxDefaults();
    const IrcIsupport s = parse(":s 005 me :are supported", base);
    EXPECT_EQ(s.prefixModes, QStringLiteral("qov"));
    EXPECT_EQ(s.chanModesD, QStringLiteral("imnpsthuwfxarzde"));
    // ":s 005" with no parameters still parses as a message, but adds nothing, so the default
    // NICKLEN stays.
    EXPECT_EQ(parse(":s 005").nickLen, 9);
}

} // namespace
