// The client's command line, irc:// links and what counts as meant for the user in person.
#include "app/CommandLine.h"

#include "app/IrcLink.h"
#include "chat/Attention.h"
#include "chattypes/ChatModes.h"

#include <gtest/gtest.h>

namespace {

// valid tells whether Parse gives a value; host, port (empty when the link has none), tls and room
// are compared only then.
struct LinkRow {
    const char* name;
    const char* text;
    bool valid;
    const char* host;
    const char* port;
    bool tls;
    const char* room;
};

// Failure output shows the link text itself.
void PrintTo(const LinkRow& row, std::ostream* os) {
    *os << row.text;
}

class IrcLinkParse : public ::testing::TestWithParam<LinkRow> {};

TEST_P(IrcLinkParse, GivesServerPortTlsAndRoom) {
    const LinkRow& row = GetParam();
    const auto link = CIrcLink::Parse(QString::fromUtf8(row.text));
    ASSERT_EQ(link.has_value(), row.valid);
    // Invalid rows stop here, so their other fields are never compared.
    if (!link)
        return;
    EXPECT_EQ(link->host, row.host);
    EXPECT_EQ(link->port, row.port);
    EXPECT_EQ(link->tls, row.tls);
    EXPECT_EQ(link->room, row.room);
}

// The rows fix the room rules: a missing leading # is added, %23 and %25%23 are decoded, flags
// after a comma are dropped, isnick or a space gives no room, and the scheme matches in any case.
INSTANTIATE_TEST_SUITE_P(
    Links, IrcLinkParse,
    ::testing::Values(
        LinkRow{"HashAsFragment", "irc://irc.example.org/#room", true, "irc.example.org", "", false,
                "#room"},
        LinkRow{"EncodedHash", "irc://irc.example.org/%23room", true, "irc.example.org", "", false,
                "#room"},
        LinkRow{"BareName", "irc://irc.example.org/room", true, "irc.example.org", "", false,
                "#room"},
        LinkRow{"TlsWithPort", "ircs://irc.example.org:7000/#room", true, "irc.example.org", "7000",
                true, "#room"},
        LinkRow{"IrcxRoom", "irc://chat.example.org/%25%23Lobby", true, "chat.example.org", "",
                false, "%#Lobby"},
        LinkRow{"Flags", "irc://h.example/room,needpass", true, "h.example", "", false, "#room"},
        LinkRow{"NickNotRoom", "irc://h.example/bob,isnick", true, "h.example", "", false, ""},
        LinkRow{"ServerOnly", "IRC://h.example/", true, "h.example", "", false, ""},
        LinkRow{"SpaceInRoom", "irc://h.example/a%20b", true, "h.example", "", false, ""},
        LinkRow{"NoHost", "irc:///#room", false, "", "", false, ""},
        LinkRow{"OtherScheme", "http://h.example/#room", false, "", "", false, ""},
        LinkRow{"NotAUrl", "#room", false, "", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// errorPart is matched with contains, so an empty one matches any error; room is compared with an
// empty string when there is no link.
struct LineRow {
    const char* name;
    QStringList arguments;
    CCommandLine::Action action;
    const char* errorPart; // for UsageError
    const char* room;      // of the link, when there is one
};

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.arguments.join(' ').toStdString();
}

class CommandLineParse : public ::testing::TestWithParam<LineRow> {};

TEST_P(CommandLineParse, DecidesWhatToDo) {
    const LineRow& row = GetParam();
    const CCommandLine line = CCommandLine::Parse(row.arguments);
    EXPECT_EQ(line.action, row.action);
    EXPECT_TRUE(line.error.contains(QString::fromUtf8(row.errorPart))) << line.error.toStdString();
    EXPECT_EQ(line.link ? line.link->room : QString(), row.room);
}

using A = CCommandLine::Action;
// Qt options such as -platform consume their value and are passed over. Help or version decides
// the action even with a bogus option after it. After -- an argument that begins with - is still
// read as a link.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineParse,
    ::testing::Values(
        LineRow{"Nothing", {}, A::Run, "", ""},
        LineRow{"Help", {"-platform", "offscreen", "--help"}, A::Help, "", ""},
        LineRow{"ShortHelp", {"-h"}, A::Help, "", ""},
        LineRow{"Version", {"--version", "--bogus"}, A::Version, "", ""},
        LineRow{"Link", {"irc://h.example/#r"}, A::Run, "", "#r"},
        LineRow{"QtOptionsPassed",
                {"-platform", "xcb", "--style=fusion", "-reverse", "ircs://h.example/r"},
                A::Run,
                "",
                "#r"},
        LineRow{"LinkAfterDoubleDash", {"--", "irc://h.example/-x"}, A::Run, "", "#-x"},
        LineRow{"Unknown", {"--bogus"}, A::UsageError, "unrecognized option '--bogus'", ""},
        LineRow{"QtOptionWithoutValue", {"-platform"}, A::UsageError, "requires an argument", ""},
        LineRow{"TwoLinks",
                {"irc://a.example/x", "irc://b.example/y"},
                A::UsageError,
                "only one link",
                ""},
        LineRow{"NotALink", {"hello"}, A::UsageError, "not an irc:// or ircs:// address", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The help text opens with the GNU usage line. The version text is the program name, the package
// name in parentheses and PARLEVOX_VERSION, ended by a newline.
TEST(CommandLineText, HelpAndVersionInGnuForm) {
    EXPECT_TRUE(CCommandLine::HelpText().startsWith("Usage: parlevox [OPTION]..."));
    EXPECT_TRUE(CCommandLine::HelpText().contains("--version"));
    EXPECT_EQ(CCommandLine::VersionText(),
              QStringLiteral("parlevox (Parlevox) " PARLEVOX_VERSION "\n"));
}

struct NameRow {
    const char* text;
    bool names;
};

// Per these rows, the nickname counts in any case only when no letter, digit, underscore or
// bracket touches it. An empty nickname matches nothing here.
TEST(Attention, NamesTheNicknameOnlyAsAWordOfItsOwn) {
    const NameRow rows[] = {
        {"alice", true},           {"hi Alice!", true}, {"@ALICE: look", true},
        {"alice's turn", true},    {"malice", false},   {"alice_", false},
        {"alice2 is here", false}, {"[alice]", false},  {"", false},
    };
    for (const NameRow& row : rows)
        EXPECT_EQ(CAttention::NamesNickname(row.text, "alice"), row.names) << row.text;
    EXPECT_FALSE(CAttention::NamesNickname("anything", ""));
}

// A whisper gives a Whisper attention that keeps the fourth argument as its text, along with the
// room. A Say line counts when the fifth argument names the user even if the fourth does not. A
// notice gives none even when both name the user, and so does a whisper from the user's own
// nickname.
TEST(Attention, WhichRoomLinesCallForIt) {
    using K = CAttention::Kind;
    const auto whisper =
        CAttention::ForRoomLine("#r", "bob", MessageType::Whisper, "{1}psst", "psst", "alice");
    ASSERT_TRUE(whisper);
    EXPECT_EQ(whisper->kind, K::Whisper);
    EXPECT_EQ(whisper->text, "{1}psst");
    EXPECT_EQ(whisper->room, "#r");
    // Named in the room text only: the translation may have changed the name.
    const auto named = CAttention::ForRoomLine("#r", "bob", MessageType::Say, "hello Alicia",
                                               "hola alice", "alice");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->kind, K::Mention);
    EXPECT_TRUE(
        CAttention::ForRoomLine("#r", "bob", MessageType::Action, "waves at alice", "", "alice"));
    EXPECT_FALSE(CAttention::ForRoomLine("#r", "bob", MessageType::Say, "hello", "hola", "alice"));
    EXPECT_FALSE(
        CAttention::ForRoomLine("#r", "bob", MessageType::Notice, "alice", "alice", "alice"));
    EXPECT_FALSE(
        CAttention::ForRoomLine("#r", "alice", MessageType::Whisper, "alice", "alice", "alice"));
}

} // namespace
