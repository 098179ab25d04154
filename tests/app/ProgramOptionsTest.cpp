// Every program answers --help and --version in the GNU form, without a display, and refuses an
// unknown option with a usage line on standard error and exit status 2.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// name is the form each program must print in its messages, and path comes from a build-time
// macro.
struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"parlevox", PARLEVOX_CLIENT},
    {"parlevox-registry", PARLEVOX_REGISTRY_TOOL},
    {"parlevox-translation-server", PARLEVOX_TRANSLATION_SERVER},
};

// exitCode stays -1 when the program timed out or did not exit normally, so the exit-code checks
// then fail.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun RunProgram(const char* path, const QStringList& arguments) {
    QProcess process;
    // No display and no platform plugin: the options are answered before any window system.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(path), arguments);
    ProgramRun run;
    // Waits up to 30 seconds. A crash yields no exit code worth reading.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(ProgramOptions, HelpVersionAndUnknownOptions) {
    for (const Program& program : kPrograms) {
        // Labels every failure with the program being run.
        SCOPED_TRACE(program.name);
        const QString name = QString::fromUtf8(program.name);

        const ProgramRun help = RunProgram(program.path, {"--help"});
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith("Usage: " + name + " ")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
        EXPECT_EQ(help.err, "");

        const ProgramRun version = RunProgram(program.path, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        // The version answer must be exactly one line: the name, the package name in parentheses,
        // the version and a newline.
        EXPECT_EQ(version.out, name + " (Parlevox) " PARLEVOX_VERSION "\n");

        const ProgramRun wrong = RunProgram(program.path, {"--no-such-option"});
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_EQ(wrong.out, "");
        // SkipEmptyParts drops the empty piece after the final newline. Exactly three lines must
        // remain: the error naming the option, the usage line and the hint.
        const QStringList lines = wrong.err.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << wrong.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(name + ": ")) << wrong.err.toStdString();
        EXPECT_TRUE(lines[0].contains("no-such-option")) << wrong.err.toStdString();
        EXPECT_TRUE(lines[1].startsWith("Usage: " + name + " ")) << wrong.err.toStdString();
        EXPECT_EQ(lines[2], "Try '" + name + " --help' for more information.");
    }
}

} // namespace
