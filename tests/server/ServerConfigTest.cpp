/*
 * Feeds ServerConfig::parse rows of sectioned key = value text: each row is either accepted with
 * an empty error or rejected with an error starting with its 1-based line number. Further tests
 * check how direction keys and the default combine, what EngineSet::build reports from a config,
 * and that the example config shipped with the source loads.
 */
#include "server/ServerConfig.h"

#include "server/EngineSet.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct ConfigRow {
    const char* name;
    std::string content;
    // The expected error text is matched exactly, line number included.
    std::string error; // empty: the content is accepted
};

void PrintTo(const ConfigRow& row, std::ostream* os) {
    *os << row.name;
}

class ServerConfigParse : public testing::TestWithParam<ConfigRow> {};

TEST_P(ServerConfigParse, AcceptsOrNamesTheLine) {
    ServerConfig config;
    std::string error;
    // parse must return true exactly when the row expects no error, and the error string must
    // match even on success, where it stays empty.
    EXPECT_EQ(ServerConfig::parse(GetParam().content, config, error), GetParam().error.empty());
    EXPECT_EQ(error, GetParam().error);
}

// The comments row shows that lines starting with # or ; and blank lines are skipped, and that
// blanks around a key and its value are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Rows, ServerConfigParse,
    testing::Values(
        ConfigRow{"comments", "# a\n; b\n\n[server]\n  port = 0 \n", ""},
        ConfigRow{"beforeSection", "port = 1\n", "1: \"port\" comes before any [section]"},
        ConfigRow{"unknownSection", "[client]\n", "1: unknown section [client]"},
        ConfigRow{"unterminatedSection", "[server\n", "1: a section name ends with ]"},
        ConfigRow{"noEquals", "[server]\nport\n", "2: expected key = value"},
        ConfigRow{"unknownKey", "[server]\nprot = 1\n", "2: unknown setting \"prot\" in [server]"},
        ConfigRow{"portRange", "[server]\nmapper_port = -1\n",
                  "2: mapper_port: expected a number from 0 to 65535"},
        ConfigRow{"badBool", "[server]\nlog_texts = maybe\n",
                  "2: log_texts: expected true or false"},
        ConfigRow{"badDirection", "[engines]\nen-xx = apertium\n",
                  "2: unknown direction \"en-xx\" (expected en-es, es-en, ...)"},
        ConfigRow{"badEngine", "[engines]\ndefault = google\n",
                  "2: default: expected apertium, phrasetable, libretranslate or none"},
        ConfigRow{"badUrl", "[libretranslate]\nurl = ftp://x\n",
                  "2: url: expected an http:// or https:// address"},
        ConfigRow{"badTimeout", "[apertium]\ntimeout = 0\n",
                  "2: timeout: expected seconds from 1 to 3600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerConfig, NamedDirectionsWinOverTheDefaultInAnyOrder) {
    ServerConfig config;
    std::string error;
    // default comes after en-fr yet does not overwrite it, and a direction may be named by its
    // number, as 7 is here.
    ASSERT_TRUE(ServerConfig::parse("[engines]\nen-fr = libretranslate\ndefault = phrasetable\n"
                                    "7 = none\n[server]\nport = 5000\nidle_timeout = 9\n"
                                    "[libretranslate]\napi_key = k#1 ; not a comment\n",
                                    config, error))
        << error;
    EXPECT_EQ(config.engines[2], "libretranslate");
    EXPECT_EQ(config.engines[7], "none");
    EXPECT_EQ(config.engines[0], "phrasetable");
    EXPECT_EQ(config.port, 5000);
    // mapper_port is not set, so it keeps its default of 135.
    EXPECT_EQ(config.mapperPort, 135);
    EXPECT_EQ(config.idleTimeout, std::chrono::seconds(9));
    // # and ; inside a value are kept as part of it; only whole lines are comments.
    EXPECT_EQ(config.libreTranslate.apiKey, "k#1 ; not a comment");
}

TEST(EngineSet, ReportsWhatIsServedAndWhatCannotBeMade) {
    QTemporaryDir dir;
    const std::string table = dir.filePath("t.txt").toStdString();
    // The table only holds en-es and es-en, so the other directions have no phrasetable engine to
    // serve them.
    std::ofstream(table) << "en-es\ta\tb\nes-en\tb\ta\n";
    ServerConfig config;
    config.engines.fill("phrasetable");
    config.engines[6] = "none";
    config.phraseTableFile = table;
    EngineSet engines;
    std::string error;
    ASSERT_TRUE(engines.build(config, error)) << error;
    EXPECT_EQ(engines.servedSummary(), "en-es phrasetable, es-en phrasetable");
    // Direction 6 was set to none and the rest lack table entries; both kinds are listed the same
    // way, in direction order.
    EXPECT_EQ(engines.unservedSummary(), "en-fr, fr-en, en-it, it-en, en-de, de-en, en-pt, pt-en");

    config.phraseTableFile = dir.filePath("missing.txt").toStdString();
    EngineSet broken;
    EXPECT_FALSE(broken.build(config, error));
    // A missing table file fails the build, and the error names the file.
    EXPECT_NE(error.find("missing.txt"), std::string::npos);

    // Every direction now asks for libretranslate, but no url was set.
    config.engines.fill("libretranslate");
    EngineSet noUrl;
    EXPECT_FALSE(noUrl.build(config, error));
    EXPECT_EQ(error, "the libretranslate engine needs [libretranslate] url");
}

} // namespace

namespace {

TEST(ServerConfig, ShippedExampleIsValid) {
    // The environment variable wins over the SOURCE_DIR compiled into the test.
    const char* source = std::getenv("PARLEVOX_SOURCE_DIR");
    if (!source)
        source = SOURCE_DIR;
    ServerConfig config;
    std::string error;
    ASSERT_TRUE(ServerConfig::load(
        std::string(source) + "/server/parlevox-translation-server.conf.example", config, error))
        << error;
    EXPECT_EQ(config.port, 2135);
    EXPECT_EQ(config.mapperPort, 135);
    EXPECT_EQ(config.engines[6], "apertium");
}

} // namespace
