/*
 * Tests IRC mask matching and case folding under the three case mappings. MaskMatch runs each
 * shared entry in maskVectors through the two-argument MaskMatches. MaskEdgeCases passes the
 * mapping explicitly, so rows can show where the mappings differ. FoldsPerMapping folds one input
 * under every mapping and checks three things against each other: the name lookup, IrcCaseFold and
 * IrcCaseEquals.
 */
#include "control/irc/IrcCaseMapping.h"

#include "IrcTestPrinters.h"
#include "ParserVectors.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace parservectors;

class MaskMatch : public testing::TestWithParam<MaskVector> {};

// Every text under matches must succeed and every text under fails must not; the message names the
// mask and text, because one vector checks several texts.
TEST_P(MaskMatch, MatchesAndFailsAsListed) {
    const MaskVector& v = GetParam();
    const QString mask = QString::fromUtf8(v.mask);
    for (const char* text : v.matches)
        EXPECT_TRUE(MaskMatches(mask, QString::fromUtf8(text))) << v.mask << " vs " << text;
    for (const char* text : v.fails)
        EXPECT_FALSE(MaskMatches(mask, QString::fromUtf8(text))) << v.mask << " vs " << text;
}

// Test names come from VectorName applied to the index and the mask, so a failing case can be
// traced back to its entry in maskVectors.
INSTANTIATE_TEST_SUITE_P(CaseMappingTests, MaskMatch, testing::ValuesIn(maskVectors),
                         [](const auto& info) { return VectorName(info.index, info.param.mask); });

// One hand-written case: the mask, the text, the mapping to match under, and whether they must
// match.
struct MaskRow {
    const char* mask;
    const char* text;
    IrcCaseMapping mapping;
    bool matches;
};

// "*" matches the empty text, but "?" needs exactly one character. Backslash makes the next '*',
// '?' or '\' literal, so "x\*y" matches only "x*y". "[x]*" matches "{x}!u@h" only under Rfc1459,
// where brackets fold to braces. "a~" matches "A^" under Rfc1459 but not Rfc1459Strict, which
// leaves '~' alone. The last row has many stars and a final 'b' against a text with no 'b', and
// must return false.
TEST(CaseMappingTests, MaskEdgeCases) {
    const std::vector<MaskRow> rows = {
        {"*", "", IrcCaseMapping::Ascii, true},
        {"", "", IrcCaseMapping::Ascii, true},
        {"", "a", IrcCaseMapping::Ascii, false},
        {"?", "", IrcCaseMapping::Ascii, false},
        {"**a**", "bab", IrcCaseMapping::Ascii, true},
        {"a*b*c", "aXbYbZc", IrcCaseMapping::Ascii, true},
        {"a*b*c", "aXbYbZ", IrcCaseMapping::Ascii, false},
        {"BOB!*@*", "bob!u@h", IrcCaseMapping::Ascii, true},
        {"x\\*y", "x*y", IrcCaseMapping::Ascii, true},
        {"x\\*y", "xzy", IrcCaseMapping::Ascii, false},
        {"x\\?y", "x?y", IrcCaseMapping::Ascii, true},
        {"a\\\\b", "a\\b", IrcCaseMapping::Ascii, true},
        {"[x]*", "{x}!u@h", IrcCaseMapping::Rfc1459, true},
        {"[x]*", "{x}!u@h", IrcCaseMapping::Ascii, false},
        {"a~", "A^", IrcCaseMapping::Rfc1459, true},
        {"a~", "A^", IrcCaseMapping::Rfc1459Strict, false},
        {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         IrcCaseMapping::Ascii, false},
    };
    for (const MaskRow& r : rows) {
        EXPECT_EQ(MaskMatches(QString::fromUtf8(r.mask), QString::fromUtf8(r.text), r.mapping),
                  r.matches)
            << r.mask << " vs " << r.text;
    }
}

struct FoldRow {
    const char* name;
    IrcCaseMapping mapping;
    const char* folded;
};

TEST(CaseMappingTests, FoldsPerMapping) {
    // Uppercase letters, the four punctuation characters that rfc1459 folds, their brace forms,
    // and a non-ASCII capital, which every mapping leaves unchanged.
    const QString input = QStringLiteral(u"AbZ[]\\~{}|^\u00c9");
    const std::vector<FoldRow> rows = {
        {"ascii", IrcCaseMapping::Ascii, "abz[]\\~{}|^\xC3\x89"},
        {"rfc1459", IrcCaseMapping::Rfc1459, "abz{}|^{}|^\xC3\x89"},
        {"rfc1459-strict", IrcCaseMapping::Rfc1459Strict, "abz{}|~{}|^\xC3\x89"},
    };
    for (const FoldRow& r : rows) {
        // Each mapping's name must map back to that mapping, so the table checks the names and the
        // folds together.
        EXPECT_EQ(IrcCaseMappingFromName(QString::fromLatin1(r.name)), r.mapping) << r.name;
        EXPECT_EQ(IrcCaseFold(input, r.mapping), QString::fromUtf8(r.folded)) << r.name;
        // A string must compare equal to its own folded form under the same mapping.
        EXPECT_TRUE(IrcCaseEquals(input, QString::fromUtf8(r.folded), r.mapping)) << r.name;
    }
    // The alternate spelling is accepted, and names match regardless of case. An unrecognised name
    // falls back to Rfc1459 rather than failing.
    EXPECT_EQ(IrcCaseMappingFromName(u"strict-rfc1459"), IrcCaseMapping::Rfc1459Strict);
    EXPECT_EQ(IrcCaseMappingFromName(u"ASCII"), IrcCaseMapping::Ascii);
    EXPECT_EQ(IrcCaseMappingFromName(u"something-new"), IrcCaseMapping::Rfc1459);
    // Strings of different length are never equal; this uses the default mapping.
    EXPECT_FALSE(IrcCaseEquals(u"ab", u"abc"));
}

} // namespace
