// The server's reports of a room's properties through the real view and control against a
// scripted IRC or IRCX peer: the record they keep, the room mode line, the member images under
// moderation and the room language; and what a broken server may send.
#include "RoomPropsFixture.h"

#include "chat/MemberModes.h"
#include "chattypes/ChatModes.h"

#include <ostream>

namespace {

// Gathers each member row's image in the list's own row order, so tests comparing whole vectors
// depend on that order as well as on the images.
std::vector<int> Images(const CChatRoom& room) {
    std::vector<int> images;
    for (int row = 0; row < room.memberList->RowCount(); ++row)
        images.push_back(room.memberList->RowImage(row));
    return images;
}

// Empty parts are dropped so a trailing newline never makes the last line empty; a history with no
// text gives an empty QString.
QString LastLine(const CChatRoom& room) {
    const QStringList lines = room.history->toPlainText().split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

class RoomPropsEvents : public RoomPropsFixture {};

// With the fixture's default "+nt", only t reaches the record, as TopicByHostOnly, and with no l
// the limit stays 0.
TEST_F(RoomPropsEvents, EnteringShowsTheRoomModeLineFromTheOwner) {
    LogOn();
    CChatRoom& room = Enter();
    EXPECT_EQ(LastLine(room), "*** owner sets room mode: free entry, free speech ***");
    EXPECT_EQ(room.roomName, "#r");
    EXPECT_EQ(room.roomModes, RoomMode::TopicByHostOnly);
    EXPECT_EQ(room.maxMemberCount, 0);
}

// The l in "+mntil 5" takes the following 5 as the limit; under m, bob (no prefix) gets the
// observer image while +carol keeps the speaker image.
TEST_F(RoomPropsEvents, EnteringAModeratedRoomGivesTheVoicelessTheEyeglasses) {
    modeReply = "+mntil 5";
    LogOn();
    CChatRoom& room = Enter();
    EXPECT_EQ(LastLine(room), "*** owner sets room mode: invite only, moderated ***");
    EXPECT_EQ(room.maxMemberCount, 5);
    EXPECT_EQ(Images(room), (std::vector<int>{ImageHost, ImageObserver, ImageSpeaker}));
}

// Each row: the server's lines, then what the record holds and the conversation's last line.
struct ServerCase {
    const char* name;
    std::vector<QByteArray> lines;
    std::int32_t roomModes;
    std::int32_t maxMemberCount;
    const char* topic;
    const char* lastLine;
    std::vector<int> images;
};

// Only the name is printed, so a failing row is named rather than dumped byte by byte.
void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

// The record right after entering; cases add their mode bits to it.
constexpr std::int32_t kT = RoomMode::TopicByHostOnly;
const std::vector<int> kOpen{ImageHost, ImageSpeaker, ImageSpeaker};
const std::vector<int> kModerated{ImageHost, ImageObserver, ImageSpeaker};
// Stays the last line when the server's lines write no mode line of their own, as with topic and
// limit changes.
constexpr const char* kEntered = "*** owner sets room mode: free entry, free speech ***";

// Limit lines never add a mode line; s is kept in the record but left out of the mode text;
// unknown letters are dropped while m beside them still counts; a limit that is huge, negative,
// not a number or missing leaves 0; lines for another room change nothing.
const ServerCase kServerCases[] = {
    {"Moderated",
     {":bob!b@h MODE #r +m"},
     kT | RoomMode::Moderated,
     0,
     "",
     "*** bob sets room mode: free entry, moderated ***",
     kModerated},
    {"ModeratedAndBack",
     {":bob!b@h MODE #r +m", ":bob!b@h MODE #r -m"},
     kT,
     0,
     "",
     "*** bob sets room mode: free entry, free speech ***",
     kOpen},
    {"InviteOnlyBySecretServer",
     {":irc.test.local MODE #r +is"},
     kT | RoomMode::InviteOnly | RoomMode::Secret,
     0,
     "",
     "*** irc.test.local sets room mode: invite only, free speech ***",
     kOpen},
    {"TopicAndLimit",
     {":bob!b@h TOPIC #r :Fresh topic", ":bob!b@h MODE #r +l 40"},
     kT,
     40,
     "Fresh topic",
     kEntered,
     kOpen},
    {"LimitLifted", {":bob!b@h MODE #r +l 40", ":bob!b@h MODE #r -l"}, kT, 0, "", kEntered, kOpen},
    // What a broken or hostile server may send must never crash and must read sanely.
    {"UnknownModeLetters",
     {":bob!b@h MODE #r +XYZ!", ":bob!b@h MODE #r +m-Q"},
     kT | RoomMode::Moderated,
     0,
     "",
     "*** bob sets room mode: free entry, moderated ***",
     kModerated},
    {"HugeLimit", {":bob!b@h MODE #r +l 99999999999999999999"}, kT, 0, "", kEntered, kOpen},
    {"NegativeLimit", {":bob!b@h MODE #r +l -5"}, kT, 0, "", kEntered, kOpen},
    {"GarbageLimit", {":bob!b@h MODE #r +l abc"}, kT, 0, "", kEntered, kOpen},
    {"LimitWithoutArgument", {":bob!b@h MODE #r +l"}, kT, 0, "", kEntered, kOpen},
    {"EmptyTopicFromNowhere", {"TOPIC #r :"}, kT, 0, "", kEntered, kOpen},
    {"OtherRoom", {":bob!b@h MODE #elsewhere +m"}, kT, 0, "", kEntered, kOpen},
};

class ServerReports : public RoomPropsFixture, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ServerReports, KeepTheRoomRecord) {
    const ServerCase& c = GetParam();
    LogOn();
    CChatRoom& room = Enter();
    // Deliver waits until the conversation queue is empty, so the record is final before it is
    // read.
    Deliver(c.lines);
    EXPECT_EQ(room.roomModes, c.roomModes);
    EXPECT_EQ(room.maxMemberCount, c.maxMemberCount);
    EXPECT_EQ(room.topic, c.topic);
    EXPECT_EQ(LastLine(room), c.lastLine);
    EXPECT_EQ(Images(room), c.images);
    // No case may raise a prompt to the user.
    EXPECT_TRUE(messages.empty());
}

// Each case's name becomes the test name, so names must be unique and usable as gtest names.
INSTANTIATE_TEST_SUITE_P(Cases, ServerReports, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomPropsEvents, ModerationLetsAHostGiveAndTakeVoice) {
    LogOn();
    CChatRoom& room = Enter();
    // Row 1 is bob, who has neither the host nor the voice prefix.
    room.memberList->SelectRow(1);
    EXPECT_FALSE(commands.Query(ID_MEMBER_SPEAKER).enabled) << "voice matters only when moderated";
    Deliver({":bob!b@h MODE #r +m"});
    EXPECT_TRUE(commands.Query(ID_MEMBER_SPEAKER).enabled);
    EXPECT_TRUE(commands.Query(ID_MEMBER_OBSERVER).enabled);
    // A member given voice in the moderated room speaks again.
    Deliver({":alice!a@h MODE #r +v bob"});
    EXPECT_EQ(Images(room), kOpen);
}

// On IRCX the room language follows the server's "Language" property, whoever set it.
TEST_F(RoomPropsEvents, IrcxLanguageChangeReachesTheRoom) {
    // Must be set before LogOn, which sends the IRCX reply and prefixes only when it is true.
    ircx = true;
    LogOn();
    CChatRoom& room = Enter();
    struct Row {
        const char* value;
        std::int32_t language;
        std::uint8_t fromServer;
    };
    // Rows run in turn on the same room: names are matched without case, and an unknown, empty or
    // non-ASCII value resets the language to 0 and the server flag to 0 rather than keeping the
    // previous row's.
    const Row rows[] = {{"German", 3, 1},  {"SPANISH", 6, 1}, {"Klingon", 0, 0},
                        {"english", 1, 1}, {"", 0, 0},        {"Fr\xc3\xa9nch \x01", 0, 0}};
    for (const Row& row : rows) {
        // Labels any failure in this loop with the value being tested.
        SCOPED_TRACE(row.value);
        Deliver({":bob!b@h PROP #r LANGUAGE :" + QByteArray(row.value)});
        EXPECT_EQ(room.roomLanguage, row.language);
        EXPECT_EQ(room.languageFromServer, row.fromServer);
    }
}

} // namespace
