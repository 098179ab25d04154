/*
 * Starts the translation server executable as a child process with a config and phrase table
 * written to a temporary directory, then drives it through the project's own translation client.
 * Each ServerProcess case calls start first and translate afterwards, because the service and
 * mapper ports are only known once start has read them from the server's output. TearDown sends
 * SIGTERM and requires a normal exit with code 0, so every case also checks that the server shuts
 * down cleanly. The separate ServerProgram case runs the executable on its own to check how a bad
 * config is reported.
 */
#include "support/RequirePeer.h"

#include "translation/TranslationClient.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only the English-Spanish mode file is checked; when it is missing, the Apertium case skips or
// fails through the peer macro instead of starting the server.
bool apertiumInstalled() {
    return QFile::exists("/usr/share/apertium/modes/eng-spa.mode");
}

// Tab-separated rows of direction, source text and target text, written verbatim into phrases.txt.
// EveryDirectionOnThePhraseTable expects direction n to translate as the nth of the first ten
// rows, so direction 0 is en-es and direction 9 is pt-en. The last row gives TextsStayOutOfTheLog
// its marker words.
const char* const phrases = "en-es\tHello\tHola\n"
                            "es-en\tHola\tHello\n"
                            "en-fr\tHello\tBonjour\n"
                            "fr-en\tBonjour\tHello\n"
                            "en-it\tHello\tCiao\n"
                            "it-en\tCiao\tHello\n"
                            "en-de\tHello\tHallo\n"
                            "de-en\tHallo\tHello\n"
                            "en-pt\tHello\tOl\xc3\xa1\n"
                            "pt-en\tOl\xc3\xa1\tHello\n"
                            "en-es\tsecret words\tpalabras secretas\n";

// The real program, started with a config of the test's own on free loopback ports and
// stopped with SIGTERM.
class ServerProcess : public testing::Test {
protected:
    // Passing port 0 for both listeners lets the system choose free ports, which is why they have
    // to be parsed back out of standard output below.
    void start(const std::string& engines) {
        ASSERT_TRUE(dir.isValid());
        QFile table(dir.filePath("phrases.txt"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(phrases);
        table.close();
        QFile config(dir.filePath("server.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The engines text is inserted as it is, so callers pass whole key = value lines; the
        // Apertium case passes two lines joined by a newline.
        config.write(("[server]\nidle_timeout = 30\n[engines]\n" + engines +
                      "\n[phrasetable]\nfile = " + table.fileName().toStdString() + "\n")
                         .c_str());
        config.close();
        process.setProgram(SERVER_EXECUTABLE);
        process.setArguments({"--config", config.fileName(), "--port", "0", "--mapper-port", "0",
                              "--listen", "127.0.0.1"});
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000));
        // The ports and served directions are printed once the server listens.
        while (!output.contains("not served:") && process.waitForReadyRead(60000))
            output += process.readAllStandardOutput();
        // The loop stops at the "not served:" line or after 60 s with no output. The pattern then
        // needs the service port line immediately followed by the mapper port line.
        const auto match =
            QRegularExpression("service on port (\\d+)\\nendpoint mapper on port (\\d+)")
                .match(QString::fromUtf8(output));
        // On a mismatch, all stdout read so far and all of stderr are printed to show why startup
        // failed.
        ASSERT_TRUE(match.hasMatch())
            << output.toStdString() << process.readAllStandardError().toStdString();
        servicePort = match.captured(1).toUShort();
        mapperPort = match.captured(2).toUShort();
    }

    // A process that never started, or one a case has already stopped, such as in
    // TextsStayOutOfTheLog, is left alone. Otherwise the server must handle SIGTERM and exit with
    // code 0 within 15 s.
    void TearDown() override {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(15000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    std::string translate(int32_t direction, const std::string& text) {
        rpc::RpcOptions options;
        options.endpointMapperPort = mapperPort;
        CTranslationClient client(options);
        const uint32_t status =
            client.BindTranslationServer({[](std::string& host) {
                                              host = "127.0.0.1";
                                              return true;
                                          },
                                          [](const std::string&) { return true; }});
        EXPECT_EQ(status, 0u);
        return client.GetTranslation(direction, text);
    }

    QTemporaryDir dir;
    QProcess process;
    QByteArray output;
    uint16_t servicePort = 0;
    uint16_t mapperPort = 0;
};

// "default = phrasetable" makes the phrase table serve every direction, so the startup output must
// report none as not served.
TEST_F(ServerProcess, EveryDirectionOnThePhraseTable) {
    start("default = phrasetable");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Hello", "Hola"},       {"Hola", "Hello"},      {"Hello", "Bonjour"}, {"Bonjour", "Hello"},
        {"Hello", "Ciao"},       {"Ciao", "Hello"},      {"Hello", "Hallo"},   {"Hallo", "Hello"},
        {"Hello", "Ol\xc3\xa1"}, {"Ol\xc3\xa1", "Hello"}};
    for (int32_t direction = 0; direction < 10; ++direction)
        EXPECT_EQ(translate(direction, expected[size_t(direction)].first),
                  expected[size_t(direction)].second)
            << "direction " << direction;
    EXPECT_TRUE(output.contains("not served: none"));
}

TEST_F(ServerProcess, TextsStayOutOfTheLog) {
    start("default = phrasetable");
    EXPECT_EQ(translate(0, "secret words"), "palabras secretas");
    // Direction 12 is beyond the ten rows of the table. Its failure comes back as the text
    // "Translation Error = 87" plus a newline, and the log check below expects the same status to
    // be written.
    EXPECT_EQ(translate(12, "secret words"), "Translation Error = 87\n");
    // The server is stopped here so that all of stderr can be read, and TearDown then returns
    // early because the process is no longer running.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(15000));
    const QByteArray log = process.readAllStandardError();
    EXPECT_FALSE(log.contains("secret")) << log.toStdString();
    EXPECT_TRUE(log.contains("status 87")) << log.toStdString();
}

TEST_F(ServerProcess, ApertiumEnglishSpanishAndFrench) {
    if (!apertiumInstalled())
        PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("Apertium language data not installed");
    // Beyond the translations themselves, the startup output must name en-es and en-fr as served
    // by Apertium and en-de and de-en as not served.
    start("default = apertium\nwarm_up = true");
    EXPECT_TRUE(output.contains("en-es apertium")) << output.toStdString();
    EXPECT_TRUE(output.contains("en-fr apertium")) << output.toStdString();
    EXPECT_TRUE(output.contains("not served: en-de, de-en")) << output.toStdString();
    EXPECT_EQ(translate(0, "Hello, my friend."), "Hola, mi amigo.");
    EXPECT_EQ(translate(2, "The cat is black."), "Le chat est noir.");
    // The control bytes and the URL must come through unchanged while the words between them are
    // translated.
    EXPECT_EQ(translate(0, "bob: \x03"
                           "4Hello\x03, my friend. http://example.org/a_b"),
              "bob: \x03"
              "4Hola\x03, mi amigo. http://example.org/a_b");
    // Direction 6 is en-de, which the startup output lists as not served, so it comes back as an
    // error text with status 50.
    EXPECT_EQ(translate(6, "Hello"), "Translation Error = 50\n");
}

// The impacket script gets the mapper port, "0" and "Hello". Its output must show the service
// endpoint it found through the mapper, then the status, the length and the translated text.
TEST_F(ServerProcess, ImpacketCallsEptMapAndTranslate) {
    if (!testsupport::impacketInstalled())
        PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("python3-impacket is not installed");
    start("default = phrasetable");
    QProcess python;
    python.start(testsupport::debianPython,
                 {IMPACKET_SCRIPT, QString::number(mapperPort), "0", "Hello"});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(out,
              QString("ncacn_ip_tcp:127.0.0.1[%1]\nstatus 0 length 5\nHola\n").arg(servicePort))
        << out.toStdString();
}

TEST(ServerProgram, BadConfigurationIsReportedWithItsLine) {
    QTemporaryDir dir;
    QFile config(dir.filePath("bad.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[server]\nport = 70000\n");
    config.close();
    QProcess process;
    process.start(SERVER_EXECUTABLE, {"--config", config.fileName()});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "parlevox-translation-server: " + config.fileName().toStdString() +
                  ":2: port: expected a number from 0 to 65535\n");
}

} // namespace
