// Commands typed in the input box through the real view and control to a scripted peer: the
// exact lines each typed command puts on the wire, or the local line that says why it sent none.
#include "chat/SlashCommands.h"

#include "ConversationFixture.h"

#include "chat/TypedCommand.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"

#include <QTest>

namespace {

using testsupport::WaitFor;
using Lines_t = std::vector<std::string>;

// One case of CTypedCommand::Parse: whether the line is a command at all and, if so, its lowered
// name, the words after it, and Rest(1), the text after the first argument with inner spacing kept
// and the trailing space dropped, as "/kick  bob   you   there " gives "you   there".
struct ParseRow {
    const char* name;
    std::string typed;
    bool command;
    std::string commandName;
    Lines_t words;
    std::string restAfterOne;
};

// Lets gtest name a failing case by its row name instead of dumping the struct's bytes.
void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class TypedCommandParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(TypedCommandParse, NameWordsAndRest) {
    const ParseRow& row = GetParam();
    const auto command = CTypedCommand::Parse(row.typed);
    // Text lines such as "//join #a" or "/ join" must yield no command, and the other fields of
    // such rows are not checked.
    ASSERT_EQ(command.has_value(), row.command);
    if (!command)
        return;
    EXPECT_EQ(command->Name(), row.commandName);
    EXPECT_EQ(command->Words(), row.words);
    EXPECT_EQ(command->Rest(1), row.restAfterOne);
}

// The last argument names each case after row.name, so names must stay unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, TypedCommandParse,
    ::testing::Values(ParseRow{"PlainText", "hello /join", false, {}, {}, {}},
                      ParseRow{"DoubleSlashIsText", "//join #a", false, {}, {}, {}},
                      ParseRow{"SlashSpaceIsText", "/ join", false, {}, {}, {}},
                      ParseRow{"NameLowered", "/JOIN #a", true, "join", {"#a"}, ""},
                      ParseRow{"RestKeepsInnerSpaces",
                               "/kick  bob   you   there ",
                               true,
                               "kick",
                               {"bob", "you", "there"},
                               "you   there"},
                      ParseRow{"TabsSeparate", "/msg\tbob\thi", true, "msg", {"bob", "hi"}, "hi"},
                      ParseRow{"NoArguments", "/back", true, "back", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class SlashCommandFixture : public ConversationFixture {
protected:
    // Types a line, presses Enter, and returns every line the peer got for it, once the client
    // has nothing more to send (the marker the control sends last has come through).
    Lines_t Run(const std::string& typed) {
        // Drops whatever the peer got earlier, such as the lines from entering the room.
        peer.takeNew();
        Type(typed);
        QTest::keyClick(view->Input(), Qt::Key_Return);
        Settled();
        // Sent after the command has settled; since the peer reads lines in order, seeing this
        // marker means every line the command caused has already come through.
        view->Control()->SendPrivateMessage(MessageType::Say, CVariant::String("marker"),
                                            CVariant::StringArray({"marker.test"}), CVariant());
        Lines_t sent;
        EXPECT_TRUE(WaitFor([&] {
            bool marked = false;
            for (const QByteArray& line : peer.takeNew()) {
                // PING and PONG lines are keepalive traffic the command did not cause, so they are
                // left out of the result.
                if (line == kMarkerLine)
                    marked = true;
                else if (!line.startsWith("PING") && !line.startsWith("PONG"))
                    sent.push_back(line.toStdString());
            }
            return marked;
        }));
        return sent;
    }

    // Returns an empty string for an empty pane, so a comparison fails instead of reading past the
    // end.
    std::string LastLine(const CHistory* pane) {
        const Lines_t lines = testsupport::PaneLines(pane);
        return lines.empty() ? std::string() : lines.back();
    }
};

// One typed command and what it must cause: wire holds the exact lines in order, and is empty when
// the command is refused before anything is sent.
struct CommandRow {
    const char* name;
    std::string typed;
    Lines_t wire;
    // The local line the room's pane ends with; empty when the command shows none.
    std::string local = {};
    // Whether the input box keeps the typed line (it does when nothing was done).
    bool kept = false;
};

void PrintTo(const CommandRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class SlashCommandWire : public SlashCommandFixture,
                         public ::testing::WithParamInterface<CommandRow> {};

TEST_P(SlashCommandWire, SendsExactlyOrSaysWhy) {
    const CommandRow& row = GetParam();
    CChatRoom& room = Enter("#t");
    EXPECT_EQ(Run(row.typed), row.wire);
    // No row may raise a message box; every refusal in this table is a line in the pane.
    EXPECT_TRUE(messages.empty());
    // An empty local skips the pane check, as for "/join t", where only the kept input shows the
    // refusal.
    if (!row.local.empty()) {
        EXPECT_EQ(LastLine(room.history), row.local);
    }
    EXPECT_EQ(view->Input()->Text(), row.kept ? row.typed : std::string());
}

// Join also asks for the new room's modes, but a join with a key does not; "//" sends the rest as
// text with one slash; /quote passes its text as typed, double spaces included.
INSTANTIATE_TEST_SUITE_P(
    Table, SlashCommandWire,
    ::testing::Values(
        CommandRow{"Join", "/join #new", {"JOIN #new", "MODE #new"}},
        CommandRow{"JoinWithKey", "/join #k secret", {"JOIN #k secret"}},
        CommandRow{"PartWithReason", "/part see you", {"PART #t :see you"}},
        CommandRow{"Part", "/part", {"PART #t"}},
        CommandRow{"Msg",
                   "/msg bob hi there",
                   {"PRIVMSG bob :hi there"},
                   "<alice whispers to bob>\thi there"},
        CommandRow{"Me",
                   "/me waves",
                   {"PRIVMSG #t :\x01"
                    "ACTION waves\x01"},
                   "<alice>\twaves"},
        CommandRow{"Nick", "/nick alice2", {"NICK alice2"}},
        CommandRow{"TopicSet", "/topic New day", {"TOPIC #t :New day"}},
        CommandRow{"Away",
                   "/away lunch",
                   {"NOTICE #t :\x01"
                    "AWAY : lunch\x01",
                    "AWAY :lunch"}},
        CommandRow{"WhoIs", "/whois bob", {"WHOIS bob"}},
        CommandRow{"Invite", "/invite dave", {"INVITE dave #t"}},
        CommandRow{"Kick", "/kick bob go home", {"KICK #t bob :go home"}},
        CommandRow{"Oper", "/oper admin s3cret", {"OPER admin s3cret"}},
        CommandRow{"List", "/list", {"LIST"}},
        CommandRow{"Quote", "/quote PRIVMSG #t :raw  as typed", {"PRIVMSG #t :raw  as typed"}},
        CommandRow{"DoubleSlashSendsText", "//shrug", {"PRIVMSG #t :/shrug"}},
        CommandRow{"Unknown",
                   "/frobnicate now",
                   {},
                   "Unknown command /frobnicate. Type /help for the list of commands.",
                   true},
        CommandRow{"KickWithoutNick", "/kick", {}, "Usage: /kick nick [reason]", true},
        CommandRow{"MsgWithoutText", "/msg bob", {}, "Usage: /msg nick text", true},
        CommandRow{"NickWithSpace", "/nick two words", {}, "Usage: /nick new", true},
        CommandRow{"JoinBadName", "/join t", {}, "", true},
        CommandRow{"OperBadName",
                   "/oper :x pw",
                   {},
                   "An operator name is one word and needs a password.",
                   true},
        CommandRow{"QuoteLineBreak",
                   "/quote PRIVMSG #t :a\nQUIT",
                   {},
                   "A command line cannot be empty or hold a line break or NUL.",
                   true},
        CommandRow{"BackWhenNotAway", "/back", {}, "You are not marked away.", true}),
    [](const auto& info) { return std::string(info.param.name); });

using SlashCommandTest = SlashCommandFixture;

// /msg must reach the same wire and pane lines as selecting bob and using the whisper command,
// with French input in a German room.
TEST_F(SlashCommandTest, MsgIsTranslatedLikeAWhisperFromTheMemberList) {
    CChatRoom& room = Enter("#t");
    room.inputLanguage = LanguageFrench;
    room.readLanguage = LanguageFrench;
    room.roomLanguage = LanguageGerman;
    room.memberList->SelectRow(room.memberList->FindRow("bob"));
    Type("salut");
    // The whisper command sends the typed text; Run("") adds nothing of its own and gathers what
    // the whisper sent.
    commands.Run(ID_WHISPER);
    const Lines_t fromMenu = Run("");
    const Lines_t menuPane = testsupport::PaneLines(room.history);
    room.history->Clear();
    // Bob is deselected so that /msg must find him by the typed name, not the selection.
    room.memberList->SelectRow(room.memberList->FindRow("bob"), false);
    EXPECT_EQ(Run("/msg bob salut"), fromMenu);
    EXPECT_EQ(testsupport::PaneLines(room.history), menuPane);
    // Fails if both paths sent the text untranslated.
    EXPECT_NE(fromMenu, Lines_t{"PRIVMSG bob :salut"});
}

TEST_F(SlashCommandTest, TheSameChecksAsTheMenus) {
    CChatRoom& room = Enter("#t");
    // Kicking or whispering oneself is refused with the menus' message.
    EXPECT_TRUE(Run("/kick alice").empty());
    EXPECT_TRUE(Run("/msg alice hi").empty());
    // Both refusals come as message boxes, which the fixture collects and answers OK.
    EXPECT_EQ(messages, Lines_t(2, "You cannot select yourself."));
    // Without a host's right there is no kick.
    room.ownHostRight = 0;
    EXPECT_TRUE(Run("/kick bob").empty());
    EXPECT_EQ(LastLine(room.history), "Only a host of the room can kick.");
    // A room's commands say so on the server pane; the rest work there too.
    view->SelectTab(1);
    EXPECT_TRUE(Run("/me waves").empty());
    EXPECT_EQ(LastLine(view->ServerPane()), "This command works in a room's tab.");
    EXPECT_EQ(Run("/quote VERSION"), Lines_t{"VERSION"});
    // The room list shows no lines: what a command says there is said on the server tab.
    view->SelectTab(0);
    EXPECT_TRUE(Run("/frob").empty());
    // A command typed on the room list moves the view to the server tab, where its answer appears.
    EXPECT_EQ(view->State().CurrentTab(), 1);
    EXPECT_EQ(LastLine(view->ServerPane()),
              "Unknown command /frob. Type /help for the list of commands.");
}

TEST_F(SlashCommandTest, JoinOfAnOpenRoomSelectsItsTab) {
    Enter("#t");
    Enter("#u");
    ASSERT_EQ(view->State().CurrentTab(), 3);
    // Joining a room that is already open sends nothing and only switches to its tab.
    EXPECT_TRUE(Run("/join #t").empty());
    EXPECT_EQ(view->State().CurrentTab(), 2);
}

TEST_F(SlashCommandTest, AwayThenBackAndQuitWithAReason) {
    Enter("#t");
    // Without a reason the away text is "Away"; it goes to the room as a NOTICE and to the server
    // as AWAY.
    EXPECT_EQ(Run("/away"), (Lines_t{"NOTICE #t :\x01"
                                     "AWAY : Away\x01",
                                     "AWAY :Away"}));
    EXPECT_TRUE(view->State().AwayMode());
    EXPECT_EQ(Run("/back"), (Lines_t{"NOTICE #t :\x01"
                                     "AWAY\x01",
                                     "AWAY"}));
    EXPECT_FALSE(view->State().AwayMode());
    peer.takeNew();
    // Typed by hand rather than through Run; the QUIT line is awaited directly instead of a
    // marker.
    Type("/quit time to go");
    QTest::keyClick(view->Input(), Qt::Key_Return);
    EXPECT_TRUE(peer.waitForLine("QUIT :time to go"));
}

TEST_F(SlashCommandTest, HelpListsEveryCommandAndExplainsOne) {
    view->SelectTab(1);
    Run("/help");
    const QString shown = view->ServerPane()->toPlainText();
    // Every entry of CSlashCommands::Table must show up as "/name" in the help output, so a
    // command added without help fails here.
    for (const CSlashCommands::Entry& entry : CSlashCommands::Table())
        EXPECT_TRUE(shown.contains(QStringLiteral("/%1").arg(QLatin1String(entry.name))))
            << entry.name;
    // With a name, /help shows that command's usage and description as the pane's last line.
    Run("/help kick");
    EXPECT_EQ(LastLine(view->ServerPane()),
              "/kick nick [reason] \xe2\x80\x94 puts someone out of the current room");
}

} // namespace
