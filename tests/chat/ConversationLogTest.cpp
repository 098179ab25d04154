// The conversation logs: safe file names from server-given names, the lines of real panes written
// off the window thread into one file per room and day (a fake clock crosses midnight), the line
// cap, and a disk failure told once.
#include "chat/ConversationLogger.h"
#include "chat/LogPath.h"
#include "chat/LogWriter.h"
#include "display/History.h"
#include "settings/ChatSettings.h"
#include "settings/TextFormatData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A server-given name and the single path component it must become.
struct NameRow {
    const char* name;
    QString input;
    QString component;
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

class LogPathNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(LogPathNames, BecomeOneSafeComponent) {
    EXPECT_EQ(CLogPath::Component(GetParam().input), GetParam().component);
}

// Path separators, control characters and a bidirectional override each become _. A leading dot
// also becomes _, so .. turns into _. and . into _, and the empty name becomes _. Characters such
// as #, % and accented letters stay.
INSTANTIATE_TEST_SUITE_P(
    Table, LogPathNames,
    ::testing::Values(NameRow{"room", "#rust", "#rust"}, NameRow{"ircxRoom", "%#Lobby", "%#Lobby"},
                      NameRow{"parent", "..", "_."}, NameRow{"self", ".", "_"},
                      NameRow{"hidden", ".config", "_config"}, NameRow{"empty", "", "_"},
                      NameRow{"slash", "#a/../../etc", "#a_.._.._etc"},
                      NameRow{"backslash", "#a\\b", "#a_b"},
                      NameRow{"controls", QStringLiteral("#a\nb\u0001c\u007f"), "#a_b_c_"},
                      NameRow{"bidiOverride", QStringLiteral("#\u202Egpj"), "#_gpj"},
                      NameRow{"unicode", QStringLiteral("#caf\u00e9"),
                              QStringLiteral("#caf\u00e9")}),
    [](const auto& info) { return std::string(info.param.name); });

// Each é takes two UTF-8 bytes, so 200 of them cut to 50 means the cap is 100 bytes, and no
// character is split. Network names lose a port, including one written with +, and an IPv6 address
// loses its brackets. A bare ::1 is not mistaken for one with a port.
TEST(LogPath, LongNamesAreCutAtACharacterAndNetworksLoseTheirPort) {
    const QString cut = CLogPath::Component(QString(200, QChar(0x00e9)));
    EXPECT_EQ(cut.toUtf8().size(), CLogPath::kMaxComponentBytes);
    EXPECT_EQ(cut, QString(50, QChar(0x00e9)));
    const std::vector<std::pair<QString, QString>> servers = {
        {"irc.example.net", "irc.example.net"},
        {"irc.example.net:6697", "irc.example.net"},
        {"irc.example.net:+6697", "irc.example.net"},
        {"[::1]:6667", "::1"},
        {"::1", "::1"}};
    for (const auto& [server, network] : servers)
        EXPECT_EQ(CLogPath::NetworkOf(server), network) << server.toStdString();
}

// After the one-byte a, each é takes two bytes. With an even cap, the longest prefix of whole
// characters is therefore cap - 1 bytes, since one more é would pass the cap by one.
TEST(LogWriter, LinesAreCutToTheCapAtACharacterBoundary) {
    EXPECT_EQ(CLogWriter::LineBytes(QString(10000, QLatin1Char('a'))).size(),
              CLogWriter::kMaxLineBytes);
    const QString wide = QStringLiteral("a") + QString(5000, QChar(0x00e9));
    const QByteArray bytes = CLogWriter::LineBytes(wide);
    EXPECT_EQ(bytes.size(), CLogWriter::kMaxLineBytes - 1) << "no half character";
    EXPECT_EQ(QString::fromUtf8(bytes), wide.left(1 + (CLogWriter::kMaxLineBytes - 2) / 2));
    EXPECT_EQ(CLogWriter::LineBytes(QStringLiteral("short")), "short");
}

// The clock starts ten seconds before midnight so a test can cross into the next day, and reports
// collects failure messages. Both panes are attached only after the clock and the report are set.
class ConversationLog : public ::testing::Test {
protected:
    QTemporaryDir base;
    CChatSettings settings;
    CHistory serverPane{settings};
    CHistory roomPane{settings};
    QDateTime now{QDate(2026, 3, 14), QTime(23, 59, 50)};
    std::vector<QString> reports;
    CConversationLogger logger{base.path()};

    void SetUp() override {
        logger.SetClock([this] { return now; });
        logger.SetReport([this](const QString& text) { reports.push_back(text); });
        logger.SetNetwork(QStringLiteral("irc.example.net"));
        logger.SetEnabled(true);
        logger.Attach(serverPane, QStringLiteral("server"));
        logger.Attach(roomPane, QStringLiteral("#rust"));
    }

    // Reads the log at base, network, room, then date.log. It returns <missing> when the file
    // cannot be opened.
    QString Read(const QString& room, const QString& date) const {
        QFile file(base.path() + "/irc.example.net/" + room + "/" + date + ".log");
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromUtf8(file.readAll());
    }
};

// Pieces appended without a newline join into one line. Bob's line is compared with the pane's own
// second line, so its format comes from the pane. Twenty seconds later it is the next day, so the
// last line starts a new file. Flush makes the writer finish before the files are read.
TEST_F(ConversationLog, LinesAsShownGoToOneFilePerRoomAndDay) {
    // A line shown in pieces is one line; the server pane has a log of its own.
    roomPane.AppendStyled(StyleSend, "alice: ");
    roomPane.AppendStyled(StyleSend, "bonjour \u00e0 tous\n");
    roomPane.AddMessageLine("bob", 0, "hello", "");
    serverPane.AppendStyled(StyleNotice, "Welcome\n\n");
    now = now.addSecs(20); // past midnight
    roomPane.AppendStyled(StyleSend, "alice: a new day\n");
    logger.Flush();

    EXPECT_EQ(Read("#rust", "2026-03-14"),
              QStringLiteral("alice: bonjour \u00e0 tous\n") +
                  roomPane.toPlainText().section(QLatin1Char('\n'), 1, 1) + "\n");
    EXPECT_EQ(Read("#rust", "2026-03-15"), "alice: a new day\n");
    EXPECT_EQ(Read("server", "2026-03-14"), "Welcome\n") << "blank lines are left out";
    EXPECT_TRUE(reports.empty());

    // Turned off, nothing more is written.
    logger.SetEnabled(false);
    roomPane.AppendStyled(StyleSend, "not kept\n");
    logger.Flush();
    EXPECT_EQ(Read("#rust", "2026-03-15"), "alice: a new day\n");
}

// Three lines fail for #rust, but only one report is made. processEvents is needed because the
// report arrives through the event loop. The server log and the pane itself carry on.
TEST_F(ConversationLog, AFailingRoomIsToldOnceAndTheOthersGoOn) {
    // A file where the room's folder should be: the folder cannot be made, even by root.
    ASSERT_TRUE(QDir().mkpath(base.path() + "/irc.example.net"));
    QFile blocker(base.path() + "/irc.example.net/#rust");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (int i = 0; i < 3; ++i)
        roomPane.AppendStyled(StyleSend, "lost line\n");
    serverPane.AppendStyled(StyleNotice, "still kept\n");
    logger.Flush();
    QCoreApplication::processEvents(); // the report comes back from the writer's thread
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains("#rust")) << reports[0].toStdString();
    EXPECT_EQ(Read("server", "2026-03-14"), "still kept\n");
    EXPECT_EQ(roomPane.toPlainText().count("lost line"), 3) << "the conversation goes on";
}

} // namespace
