/*
 * Runs the registry command-line tool as a child process and checks its exit code, standard output
 * and standard error against expected values. RunTool and Step drive a scripted sequence of
 * commands against one temporary store file, where each step depends on the state the earlier
 * steps left. The second test omits --file and reads the result back through the settings library.
 * The third starts several writers at once and checks that every value survives. The expectations
 * use exit code 1 for a missing key or value and 2 for malformed or forbidden input.
 */
#include "support/QtPrinters.h"
#include "support/TempConfigHome.h"

#include "settings/Registry.h"
#include "settings/RegistryStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>

namespace {

// Result of one tool run. If the tool does not finish in time, exitCode stays -1 and out and err
// stay empty, so every comparison against a real step fails.
struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun RunTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(PARLEVOX_REGISTRY_TOOL), args);
    ToolRun run;
    // Waits up to 240 seconds. On timeout the test fails on the exit code instead of hanging.
    if (!tool.waitForFinished(240000))
        return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

// One tool call and its expected exit code and exact standard output. An empty errPart requires
// standard error to be empty.
struct Step {
    QStringList args;
    int exitCode;
    QByteArray out;
    QByteArray errPart; // a piece of the message, or empty for no message
};

const QString kApp = QStringLiteral("HKEY_CURRENT_USER\\Software\\Brevanto\\Parlevox 3.0");

// The steps share one file and must run in this order. For example, the final list lacks
// AppSettings and Sounds only because the earlier delete steps removed them. The steps also show
// that value names match regardless of case, that HKCU is accepted for HKEY_CURRENT_USER, and that
// binary data prints as lowercase hex.
TEST(RegistryTool, CommandsInTurnOnOneStore) {
    QTemporaryDir dir;
    const QString file = dir.filePath("registry.ini");
    const std::vector<Step> steps = {
        {{"get", kApp, "TranslationServer"}, 1, "", "no such key: " + kApp.toUtf8()},
        {{"set", kApp, "TranslationServer", "localhost"}, 0, "", ""},
        {{"get", kApp, "translationserver"}, 0, "localhost\n", ""},
        {{"get", kApp, "Nickname"}, 1, "", "no value \"Nickname\" under"},
        {{"set-binary", "HKCU\\Software\\Brevanto\\Parlevox 3.0", "AppSettings", "0C476F"},
         0,
         "",
         ""},
        {{"get", kApp, "AppSettings"}, 0, "0c476f\n", ""},
        {{"set", kApp, "", "default text"}, 0, "", ""},
        {{"get", kApp, ""}, 0, "default text\n", ""},
        {{"set", kApp + "\\Sounds", "File", "/usr/share/sounds/a b.wav"}, 0, "", ""},
        {{"list", kApp},
         0,
         "Sounds\\\n@=\"default text\"\n\"AppSettings\"=hex:0c476f\n"
         "\"TranslationServer\"=\"localhost\"\n",
         ""},
        {{"list"}, 0, "HKEY_CURRENT_USER\\\nHKEY_CLASSES_ROOT\\\n", ""},
        {{"delete", kApp, "AppSettings"}, 0, "", ""},
        {{"delete", kApp, "AppSettings"}, 1, "", "no value \"AppSettings\""},
        {{"delete", kApp + "\\Sounds"}, 0, "", ""},
        {{"list", kApp + "\\Sounds"}, 1, "", "no such key"},
        {{"delete", "HKEY_CURRENT_USER"}, 2, "", "a root key cannot be deleted"},
        {{"set-binary", kApp, "X", "abc"}, 2, "", "hex digits"},
        {{"set-binary", kApp, "X", "zz"}, 2, "", "hex digits"},
        {{"get", "HKEY_LOCAL_MACHINE\\Software", "X"}, 2, "", "starts with HKEY_CURRENT_USER"},
        {{"get", kApp}, 2, "", "wrong number of arguments"},
        {{"frobnicate", kApp}, 2, "", "unknown command"},
        {{"list", kApp}, 0, "@=\"default text\"\n\"TranslationServer\"=\"localhost\"\n", ""},
    };
    for (const Step& step : steps) {
        // Prepending --file points every call at the temporary file rather than the user's store.
        const ToolRun run = RunTool(QStringList{"--file", file} + step.args);
        const QString what = step.args.join(' ');
        // On a wrong exit code the message also shows the tool's standard error, which usually
        // explains it.
        EXPECT_EQ(run.exitCode, step.exitCode) << what.toStdString() << "\n" << run.err.data();
        EXPECT_EQ(run.out, step.out) << what.toStdString();
        // An empty errPart means "expect no message", not "accept any message".
        if (step.errPart.isEmpty())
            EXPECT_EQ(run.err, "") << what.toStdString();
        else
            EXPECT_TRUE(run.err.contains(step.errPart))
                << what.toStdString() << ": " << run.err.data();
    }
}

// Without --file the tool writes the store that the library itself uses. The value set by the
// child process must therefore be readable through ReadStringValue, and the store file must exist
// at CRegistryStore's path.
TEST(RegistryTool, WorksOnTheClientsOwnStoreAndItsValues) {
    testsupport::TempConfigHome home;
    ASSERT_EQ(RunTool({"set", kApp, "TranslationServer", "127.0.0.1"}).exitCode, 0);
    std::string text;
    EXPECT_TRUE(ReadStringValue(HKEY_CURRENT_USER, ApplicationKey(), "TranslationServer", text));
    EXPECT_EQ(text, "127.0.0.1");
    EXPECT_TRUE(QFileInfo::exists(CRegistryStore().Path()));
}

// All eight processes start before any is awaited, so their writes overlap. Each writes its own
// key and value; for example, p = 2 in round 1 writes "21" as r1 under P2. Afterwards the store
// must load Whole and hold all eight values, which shows that no writer overwrote another's
// change.
TEST(RegistryTool, ProcessesWritingAtOnceLoseNothing) {
    testsupport::TempConfigHome home;
    constexpr int kProcesses = 4;
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int round = 0; round < 2; ++round)
        for (int p = 0; p < kProcesses; ++p) {
            tools.push_back(std::make_unique<QProcess>());
            tools.back()->start(QStringLiteral(PARLEVOX_REGISTRY_TOOL),
                                {"set", kApp + "\\P" + QString::number(p),
                                 "r" + QString::number(round), QString::number(p * 10 + round)});
        }
    for (const auto& tool : tools) {
        // ASSERT stops the test on a hung writer, so the store is not inspected mid-write.
        ASSERT_TRUE(tool->waitForFinished(240000));
        EXPECT_EQ(tool->exitCode(), 0) << tool->readAllStandardError().data();
    }
    const CRegistryStore store;
    EXPECT_EQ(store.Load().state, CRegistryStore::Snapshot::Whole);
    for (int round = 0; round < 2; ++round)
        for (int p = 0; p < kProcesses; ++p) {
            std::string text;
            EXPECT_TRUE(ReadStringValue(store, HKEY_CURRENT_USER,
                                        ApplicationKey() + "\\P" + std::to_string(p),
                                        "r" + std::to_string(round), text));
            EXPECT_EQ(text, std::to_string(p * 10 + round));
        }
}

} // namespace
