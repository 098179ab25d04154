#include "server/ApertiumEngine.h"

#include "support/RequirePeer.h"

#include "server/ApertiumFormat.h"
#include "server/ApertiumPipeline.h"
#include "server/Directions.h"
#include "server/ServerStatus.h"

#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

bool apertiumInstalled() {
    return std::ifstream("/usr/share/apertium/modes/eng-spa.mode").good();
}

struct FormatRow {
    const char* name;
    std::string text;
    std::string stream;
};

void PrintTo(const FormatRow& row, std::ostream* os) {
    *os << row.name;
}

class ApertiumFormatTest : public testing::TestWithParam<FormatRow> {};

TEST_P(ApertiumFormatTest, DeformatsAndComesBack) {
    const FormatRow& row = GetParam();
    EXPECT_EQ(apertiumformat::deformat(row.text), row.stream);
    EXPECT_EQ(apertiumformat::reformat(row.stream), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApertiumFormatTest,
                         testing::Values(FormatRow{"empty", "", "[]"},
                                         FormatRow{"plain", "Hello, you.", "Hello, you.[]"},
                                         FormatRow{"reserved", "a^b$c", "a[\xEE\x81\x9E]b[\\$]c[]"},
                                         FormatRow{"caretLast", "hi ^", "hi [\xEE\x81\x9E][]"},
                                         FormatRow{"standInInText", "\xEE\x81\x9E^",
                                                   "[\\\xEE\x81\x9E\xEE\x81\x9E][]"},
                                         FormatRow{"run", "<@/>", "[\\<\\@\\/\\>][]"},
                                         FormatRow{"brackets", "[x] \\", "[\\[]x[\\]] [\\\\][]"},
                                         FormatRow{"control", "a\nb\x01", "a[\n]b[\x01][]"},
                                         FormatRow{"utf8", "caf\xc3\xa9 ~", "caf\xc3\xa9 [\\~][]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApertiumEngine, NullFlushCommandMarksEveryStage) {
    EXPECT_EQ(ApertiumEngine::nullFlushCommand("lt-proc 'a|b.bin' | apertium-tagger -g $2 x\n"),
              "lt-proc -z 'a|b.bin' | apertium-tagger -z -g $2 x");
    EXPECT_EQ(ApertiumEngine::nullFlushCommand("\n\n"), "");
    EXPECT_EQ(ApertiumEngine::nullFlushCommand("a | | b"), "");
}

// A modes folder of stand-in pipelines built from ordinary tools: sed answers each chunk,
// sort never answers, false dies at once.
class FakeModes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("en-es", "sed -u s/Hello/Hola/g");
        write("es-en", "sort");
        write("en-fr", "false");
        write("es-fr", "sed -u s/Hola/Salut/g");
        options.modesDirectory = dir.path().toStdString();
        options.timeout = std::chrono::milliseconds(500);
    }
    void write(const std::string& mode, const std::string& pipeline) {
        std::ofstream(dir.filePath(QString::fromStdString(mode + ".mode")).toStdString())
            << pipeline << "\n";
    }
    QTemporaryDir dir;
    ApertiumOptions options;
};

TEST_F(FakeModes, RoutesDirectlyOrThroughThePivot) {
    ApertiumEngine engine(options);
    EXPECT_EQ(engine.modes(directions::parse("en-es").value()), std::vector<std::string>{"en-es"});
    // en-fr exists directly, so no pivot is used even though it is broken.
    EXPECT_EQ(engine.modes(directions::parse("en-fr").value()), std::vector<std::string>{"en-fr"});
    EXPECT_FALSE(engine.serves(directions::parse("en-de").value()));
    EXPECT_FALSE(engine.serves(directions::parse("fr-en").value()));
    EXPECT_EQ(engine.translate(directions::parse("en-de").value(), "x").status,
              serverstatus::notServed);
}

TEST_F(FakeModes, KeepsOnePipelineAcrossCalls) {
    ApertiumEngine engine(options);
    const int32_t enEs = directions::parse("en-es").value();
    for (int i = 0; i < 5; ++i) {
        const EngineResult result = engine.translate(enEs, "Hello <b> Hello");
        ASSERT_EQ(result.status, 0u) << result.error;
        EXPECT_EQ(result.text, "Hola <b> Hola");
    }
    EXPECT_EQ(engine.pipelineStarts(enEs), 1);
}

// A call begun ahead of its worker answers as translate does; a pipeline that is not running
// or not idle is left to translate; a call dropped unfinished never leaves its answer behind
// for the next call to read.
TEST_F(FakeModes, BegunCallsAnswerLikeTranslateAndLeaveNothingBehind) {
    ApertiumEngine engine(options);
    const int32_t enEs = directions::parse("en-es").value();
    EXPECT_EQ(engine.begin(enEs, "Hello"), nullptr) << "a start is left to the worker";
    ASSERT_EQ(engine.translate(enEs, "Hello").text, "Hola");
    auto first = engine.begin(enEs, "Hello <b>");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine.begin(enEs, "Hello"), nullptr) << "its only pipeline is taken";
    const EngineResult result = first->finish();
    EXPECT_EQ(result.status, 0u) << result.error;
    EXPECT_EQ(result.text, "Hola <b>");
    engine.begin(enEs, "Hello Hello").reset();
    EXPECT_EQ(engine.translate(enEs, "Hello again").text, "Hola again");
    EXPECT_EQ(engine.pipelineStarts(enEs), 2);
    EXPECT_EQ(engine.begin(directions::parse("en-de").value(), "Hello"), nullptr);
}

TEST_F(FakeModes, SilentOrDeadPipelineFailsAndIsRestarted) {
    ApertiumEngine engine(options);
    const int32_t esEn = directions::parse("es-en").value();
    EXPECT_EQ(engine.translate(esEn, "hola").status, serverstatus::engineTimeout);
    EXPECT_EQ(engine.translate(esEn, "hola").status, serverstatus::engineTimeout);
    EXPECT_EQ(engine.pipelineStarts(esEn), 2);
    const int32_t enFr = directions::parse("en-fr").value();
    EXPECT_EQ(engine.translate(enFr, "hi").status, serverstatus::engineFailed);
}

// A text the engine is slow on holds only its own call: a call behind it waits a moment, then
// gets a pipeline of its own, which stays for later calls.
TEST_F(FakeModes, OneSlowTextDoesNotHoldTheOthers) {
    write("fr-en", "sed -u -e '/slow/e sleep 2' -e s/Bonjour/Hello/g");
    options.timeout = std::chrono::milliseconds(5000);
    ApertiumEngine engine(options);
    const int32_t frEn = directions::parse("fr-en").value();
    std::atomic<bool> slowDone = false;
    std::thread slow([&] {
        EXPECT_EQ(engine.translate(frEn, "slow").status, 0u);
        slowDone = true;
    });
    // Let the slow call take the first pipeline (its start counter waits on that pipeline).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const EngineResult quick = engine.translate(frEn, "Bonjour");
    EXPECT_FALSE(slowDone) << "the quick call waited for the slow one";
    slow.join();
    EXPECT_EQ(quick.text, "Hello");
    EXPECT_EQ(engine.pipelineCount(frEn), 2);
    EXPECT_EQ(engine.translate(frEn, "Bonjour").text, "Hello");
    EXPECT_EQ(engine.pipelineCount(frEn), 2) << "an idle pipeline is taken before a new one";
}

// The processes that are this test's children and in state `state` (from /proc).
std::vector<pid_t> childrenIn(char state) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...; comm may hold spaces, so read after its last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char st = 0;
        pid_t ppid = 0;
        rest >> st >> ppid;
        if (ppid == ::getpid() && st == state)
            found.push_back(pid_t(std::stoi(entry.path().filename().string())));
    }
    return found;
}

// Processes of a pipeline killed from outside are collected at once, not left as zombies until
// the next call restarts the pipeline; that next call still works.
TEST(ApertiumPipelineReaping, KilledPipelineLeavesNoZombie) {
    ApertiumPipeline pipeline("sed -u -z s/a/b/g | cat", std::chrono::milliseconds(3000));
    ASSERT_EQ(pipeline.run("a").text, "b");
    ASSERT_TRUE(childrenIn('Z').empty());
    const std::vector<pid_t> shells = childrenIn('S');
    ASSERT_EQ(shells.size(), 1u);
    ASSERT_EQ(::kill(-shells.front(), SIGKILL), 0);
    bool reaped = false;
    for (int i = 0; i < 200 && !reaped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reaped = childrenIn('Z').empty() && childrenIn('S').empty();
    }
    EXPECT_TRUE(reaped) << "a killed pipeline lingers as a zombie";
    EXPECT_NE(pipeline.run("a").status, 0u);  // the dead pipeline's call fails...
    EXPECT_EQ(pipeline.run("aa").text, "bb"); // ...and the next starts afresh
}

class RealApertium : public testing::Test {
protected:
    void SetUp() override {
        if (!apertiumInstalled())
            PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("Apertium language data not installed");
    }
};

TEST_F(RealApertium, ServesEverythingButGerman) {
    ApertiumEngine engine;
    for (int32_t direction = 0; direction < directions::count; ++direction) {
        const bool german =
            directions::source(direction) == "de" || directions::target(direction) == "de";
        EXPECT_EQ(engine.serves(direction), !german) << directions::name(direction);
    }
    EXPECT_EQ(engine.modes(directions::parse("en-fr").value()),
              (std::vector<std::string>{"eng-spa", "es-fr"}));
}

TEST_F(RealApertium, TranslatesEnglishToSpanishAndFrench) {
    ApertiumEngine engine;
    EXPECT_EQ(engine.translate(0, "Hello, my friend.").text, "Hola, mi amigo.");
    auto begun = engine.begin(0, "Hello, my friend.");
    ASSERT_NE(begun, nullptr);
    EXPECT_EQ(begun->finish().text, "Hola, mi amigo.");
    EXPECT_EQ(engine.translate(2, "The cat is black.").text, "Le chat est noir.");
    EXPECT_EQ(engine.translate(1, "la casa es roja").text, "The house is red");
}

// Every printable ASCII character once, and chat texts of every shape, in every direction: no
// stage may choke, hold its output back or fall out of step, so each text comes back within
// the time-out and the pipeline is started once. A stalled stage never answers, so a generous
// time-out still catches it, while a pipeline that loads its data slowly on a busy machine
// (over 5 s was seen for en-it) does not fail the test.
TEST_F(RealApertium, SurvivesEveryPrintableCharacter) {
    ApertiumOptions options;
    options.timeout = std::chrono::milliseconds(20000);
    ApertiumEngine engine(options);
    std::string all;
    for (char c = 0x20; c < 0x7F; ++c)
        all += c;
    const std::vector<std::string> texts = {"x " + all + " y\tz\n",
                                            "ok",
                                            "Hi",
                                            "lol",
                                            ":)",
                                            "...",
                                            "?!",
                                            "Hello!!!",
                                            "don't",
                                            "I'm here.",
                                            "Well... maybe?",
                                            "See you at 5pm, ok?",
                                            "caf\xc3\xa9 na\xc3\xafve",
                                            "\xc2\xbfQu\xc3\xa9?",
                                            "one. two. three.",
                                            "a-b c_d",
                                            "100%",
                                            "x\n\ny",
                                            "(yes)",
                                            "'quoted'",
                                            "\"quoted\"",
                                            "end with space ",
                                            "tab\t",
                                            "\xe2\x80\x94 dash",
                                            "emoji \xf0\x9f\x98\x80"};
    for (int32_t direction = 0; direction < directions::count; ++direction) {
        if (!engine.serves(direction))
            continue;
        for (const std::string& text : texts) {
            const EngineResult result = engine.translate(direction, text);
            EXPECT_EQ(result.status, 0u)
                << directions::name(direction) << " " << text << ": " << result.error;
        }
        EXPECT_EQ(engine.pipelineStarts(direction), 1) << directions::name(direction);
    }
}

// Emoticons and texts that end in a reserved character, with no word after it: each comes back
// at once, keeps its characters, and leaves the pipeline in step for the next call.
TEST_F(RealApertium, TextsEndingInReservedCharactersComeBack) {
    ApertiumEngine engine;
    const int32_t direction = directions::parse("en-es").value();
    for (const std::string text : {"^_^", "hello ^", "^$", "ok \\", "x [", "<3 >_<"}) {
        const EngineResult result = engine.translate(direction, text);
        EXPECT_EQ(result.status, 0u) << text << ": " << result.error;
        const std::string tail = text.substr(text.find_last_of(' ') + 1);
        EXPECT_NE(result.text.find(tail), std::string::npos) << text << " -> " << result.text;
    }
    EXPECT_EQ(engine.translate(direction, "Hello, my friend.").text, "Hola, mi amigo.");
    EXPECT_EQ(engine.pipelineStarts(direction), 1);
}

} // namespace
