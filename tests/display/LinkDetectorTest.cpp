/*
 * Table tests for the address finder. For each line, the addresses found, in order, must equal the
 * expected list, and every link's start and length must cut exactly its url out of the text. The
 * rows show that only http, https, irc and ircs in any letter case start a link. The scheme must
 * begin a word and have a host. Trailing sentence punctuation, markup and direction isolates end
 * the address, while a balanced parenthesis stays inside it.
 */
#include "display/LinkDetector.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct LinkRow {
    const char* name;
    QString text;
    QStringList urls;
};

void PrintTo(const LinkRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class LinkDetectorTest : public ::testing::TestWithParam<LinkRow> {};

TEST_P(LinkDetectorTest, FindsAddressesAndTheirPlaces) {
    const LinkRow& row = GetParam();
    QStringList urls;
    // An empty result leaves the list empty, which the rows without links expect.
    for (const CLinkDetector::Link& link : CLinkDetector::Find(row.text)) {
        // Each link is the text at its place.
        EXPECT_EQ(row.text.mid(link.start, link.length), link.url);
        urls << link.url;
    }
    EXPECT_EQ(urls, row.urls);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinkDetectorTest,
    ::testing::Values(
        LinkRow{"None", "no address here: example.org", {}},
        LinkRow{"Schemes",
                "a http://a.example/x b HTTPS://b.example c irc://irc.example/#room "
                "d ircs://irc.example:6697/r",
                {"http://a.example/x", "HTTPS://b.example", "irc://irc.example/#room",
                 "ircs://irc.example:6697/r"}},
        LinkRow{"OtherSchemesAreText", "javascript://x.example ftp://f.example file:///etc", {}},
        LinkRow{"SchemeMustStartAWord", "xhttp://a.example", {}},
        LinkRow{"SentencePunctuationStaysOut",
                "see https://a.example/page. Or (https://b.example/x), \"https://c.example\"!",
                {"https://a.example/page", "https://b.example/x", "https://c.example"}},
        LinkRow{"BalancedParenthesisStaysIn",
                "https://en.example/wiki/A_(b) and more",
                {"https://en.example/wiki/A_(b)"}},
        LinkRow{"MarkupEndsTheAddress", "<a href=https://a.example>x</a>", {"https://a.example"}},
        LinkRow{"NoHostIsNoLink", "http:// alone and https:///path", {}},
        LinkRow{"BidiIsolatesEndIt",
                QStringLiteral("\u2068https://a.example/p\u2069 x"),
                {"https://a.example/p"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
