/*
 * Tests the member-mode rules of MemberMode and what they do to a room's member list. Two tables
 * call ApplyMemberModes, JoinImage and JoinHostRight directly. They check the mode text, list
 * image and own host right each produces, and an empty optional means the result is left unset.
 * MemberEventsTest then builds a CChatRoom with real panes and drives it through MemberEvents:
 * listing, joins, leaves, property changes and moderation. It checks row texts, images, item data,
 * ownHostRight and the lines written to the history pane.
 */
#include "chat/MemberModes.h"

#include "chat/ChatRoom.h"
#include "chat/MemberEvents.h"
#include "chat/MemberListCtrl.h"
#include "display/History.h"
#include "settings/ChatSettings.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

using namespace MemberMode;

namespace {

// Shorthands for the mode sets used most: a voiced participant, a participant without voice, a
// voiced host, and the room's moderated bit.
constexpr std::int32_t kSpeaker = Participant | Voice;
constexpr std::int32_t kObserver = Participant | NoVoice;
constexpr std::int32_t kHost = Host | Voice;
constexpr std::int32_t kModerated = RoomMode::Moderated;

// One ApplyMemberModes case: the member's old and new mode bits and the room's modes go in; the
// expected mode text, list image and own host right come out, with an empty optional expecting
// that result unset.
struct ModeRow {
    const char* name;
    std::int32_t oldModes;
    std::int32_t newModes;
    std::int32_t roomModes;
    std::string text;
    std::optional<int> image;
    std::optional<bool> hostRight;
};

// The row as the test listing shows it.
void PrintTo(const ModeRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class MemberModeChanges : public ::testing::TestWithParam<ModeRow> {};

TEST_P(MemberModeChanges, GiveWordsImageAndHostRight) {
    const ModeRow& row = GetParam();
    // For Dehosted, Host|Voice becomes Participant|Voice: the text is "not host", the image falls
    // back to the voiced speaker, and the host right becomes false.
    const MemberModeChange change = ApplyMemberModes(row.oldModes, row.newModes, row.roomModes);
    EXPECT_EQ(change.modeText, row.text);
    EXPECT_EQ(change.image, row.image);
    EXPECT_EQ(change.ownHostRight, row.hostRight);
}

// Per the rows, several changed flags are joined with ", " (IgnoredAndAway). The two
// UnignoredObserver rows differ only in roomModes, so moderation picks observer or speaker for a
// member without voice. A bit that vanishes without its opposite appearing gives no text, and bits
// outside the named set give no text, image or host right.
INSTANTIATE_TEST_SUITE_P(
    Table, MemberModeChanges,
    ::testing::Values(
        ModeRow{"MadeHost", Participant | NoVoice, Host | NoVoice, 0, "host", ImageHost, true},
        ModeRow{"MadeOwner", Host, Host | Owner, 0, "owner", ImageHost, true},
        ModeRow{"MadeSysop", Participant, Participant | Sysop, 0, "sysop", ImageHost, true},
        ModeRow{"Dehosted", Host | Voice, Participant | Voice, 0, "not host", ImageSpeaker, false},
        ModeRow{"VoicedParticipant", kObserver, kSpeaker, kModerated, "voice", ImageSpeaker, false},
        ModeRow{"VoicedHost", Host | NoVoice, Host | Voice, 0, "voice", ImageHost, true},
        ModeRow{"VoiceWithoutRole", 0, Voice, 0, "voice", std::nullopt, std::nullopt},
        ModeRow{"Devoiced", kSpeaker, kObserver, kModerated, "no voice", ImageObserver, false},
        ModeRow{"DevoicedHostStaysHost", kHost, Host | NoVoice, 0, "no voice", ImageHost,
                std::nullopt},
        ModeRow{"IgnoredAndAway", kSpeaker, kSpeaker | Ignored | Away, 0, "ignored, away",
                ImageAway, std::nullopt},
        ModeRow{"UnignoredHost", Host | Ignored, Host | NotIgnored, 0, "not igored", ImageHost,
                std::nullopt},
        ModeRow{"UnignoredObserverModerated", kObserver | Ignored, kObserver | NotIgnored,
                kModerated, "not igored", ImageObserver, std::nullopt},
        ModeRow{"UnignoredObserverOpenRoom", kObserver | Ignored, kObserver | NotIgnored, 0,
                "not igored", ImageSpeaker, std::nullopt},
        ModeRow{"BackFromAway", kSpeaker | Away, kSpeaker | Back, 0, "not Away", ImageSpeaker,
                std::nullopt},
        ModeRow{"AuthorizedOnly", kSpeaker, kSpeaker | Authorized, 0, "authorized member",
                std::nullopt, std::nullopt},
        ModeRow{"NotAuthorized", kSpeaker | Authorized, kSpeaker | NotAuthorized, 0,
                "not authorized member", std::nullopt, std::nullopt},
        ModeRow{"LostBitsSayNothing", Host | Voice, Host, 0, "", std::nullopt, std::nullopt},
        ModeRow{"UnknownBitsCarried", kSpeaker, kSpeaker | 0x10000, 0, "", std::nullopt,
                std::nullopt}),
    [](const ::testing::TestParamInfo<ModeRow>& info) { return std::string(info.param.name); });

// One join case: the joining member's modes and the room's modes in, the expected list image and
// host right out.
struct JoinRow {
    const char* name;
    std::int32_t modes;
    std::int32_t roomModes;
    int image;
    std::optional<bool> hostRight;
};

// The row as the test listing shows it.
void PrintTo(const JoinRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class MemberJoinImages : public ::testing::TestWithParam<JoinRow> {};

TEST_P(MemberJoinImages, FollowRoleAndModeration) {
    // Per the rows, Host, Owner or Sysop gives the host image even in a moderated room. A
    // participant without voice shows as an observer only when the room is moderated. With no role
    // bits, the image falls back to speaker and the host right is left unset.
    EXPECT_EQ(JoinImage(GetParam().modes, GetParam().roomModes), GetParam().image);
    EXPECT_EQ(JoinHostRight(GetParam().modes), GetParam().hostRight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemberJoinImages,
    ::testing::Values(JoinRow{"Host", Host, kModerated, ImageHost, true},
                      JoinRow{"Owner", Owner | Voice, 0, ImageHost, true},
                      JoinRow{"Sysop", Sysop | Participant, 0, ImageHost, true},
                      JoinRow{"Participant", kObserver, 0, ImageSpeaker, false},
                      JoinRow{"ObserverModerated", kObserver, kModerated, ImageObserver, false},
                      JoinRow{"VoicedModerated", kSpeaker, kModerated, ImageSpeaker, false},
                      JoinRow{"NoRoleBits", 0, kModerated, ImageSpeaker, std::nullopt}),
    [](const ::testing::TestParamInfo<JoinRow>& info) { return std::string(info.param.name); });

// Builds the "Member" bag a join carries, with the modes as a Long and the nickname as a String.
CItemBag MemberBag(const std::string& nickname, std::int32_t modes) {
    CItemBag bag = CItemBag::Make("Member");
    bag.SetItem("Modes", CVariant::Long(modes));
    bag.SetItem("Nickname", CVariant::String(nickname));
    return bag;
}

// Property changes hand their old and new values to MemberEvents wrapped as reference variants.
CVariant Ref(CVariant value) {
    return CVariant::Reference(std::move(value));
}

// A room record with real panes, as a room tab holds it.
class MemberEventsTest : public ::testing::Test {
protected:
    // The room is built from settings and view, so both are declared before it and are destroyed
    // after it.
    CChatSettings settings;
    QWidget view;
    std::unique_ptr<CChatRoom> room = std::make_unique<CChatRoom>(settings, &view, &view);
    // Passed to PropertyChanged, which updates it when the user's own nickname changes, as
    // NicknameChangeRenamesRowAndOwnNickname checks.
    std::string ownNickname = "me";

    CMemberListCtrl& List() { return *room->memberList; }
    QString Pane() { return room->history->toPlainText(); }
    void Join(const std::string& nickname, std::int32_t modes) {
        MemberEvents::Joined(*room, nickname, MemberBag(nickname, modes));
    }
    // Reports a Modes change made by "op"; the nickname goes through as typed, so a caller can
    // test case-insensitive lookup of the row.
    void ChangeModes(const std::string& nickname, std::int32_t oldModes, std::int32_t newModes) {
        MemberEvents::PropertyChanged(*room, ownNickname, nickname, "op", "Modes",
                                      Ref(CVariant::Long(oldModes)), Ref(CVariant::Long(newModes)));
    }
};

// Between ListBegin and ListEnd, joins add rows with no pane line, but a leave still writes one.
// carol was never listed, so her leave removes no row.
TEST_F(MemberEventsTest, InitialListingAddsRowsWithoutJoinLinesAndLaterJoinsShowOne) {
    MemberEvents::ListBegin(*room);
    Join("me", Host | Voice);
    Join("bob", kObserver);
    MemberEvents::Left(*room, "carol");
    MemberEvents::ListEnd(*room);
    Join("dave", kObserver);

    ASSERT_EQ(List().RowCount(), 3);
    EXPECT_EQ(List().RowText(0), "me");
    EXPECT_EQ(List().RowImage(0), ImageHost);
    EXPECT_EQ(List().RowImage(1), ImageSpeaker);
    // A join leaves the row's item data at 0; only a mode change stores modes there, as the next
    // tests show.
    EXPECT_EQ(List().ItemData(1), 0);
    // The host right comes from row 0, the user's own row, which joined as Host.
    EXPECT_EQ(room->ownHostRight, 1);
    // A member leaving during the listing still gets his line.
    EXPECT_EQ(Pane(), "carol has left the conversation\ndave has joined the conversation\n");
}

TEST_F(MemberEventsTest, OwnRowAsParticipantGivesNoHostRight) {
    room->ownHostRight = 1;
    // The user's row is first and joins as an observer, so ownHostRight drops from 1 to 0; bob's
    // host role on row 1 counts for nothing.
    Join("me", kObserver);
    Join("bob", Host);
    EXPECT_EQ(room->ownHostRight, 0);
}

TEST_F(MemberEventsTest, ModeChangeUpdatesRowItemDataHostRightAndLine) {
    Join("me", kObserver);
    Join("bob", kObserver);
    // "BOB" finds row bob regardless of case, while the pane line keeps the name as it arrived.
    ChangeModes("BOB", kObserver, Host | NoVoice);
    EXPECT_EQ(List().RowImage(1), ImageHost);
    EXPECT_EQ(List().ItemData(1), Host | NoVoice);
    EXPECT_EQ(room->ownHostRight, 0) << "only the first row decides the host right";
    ChangeModes("me", kObserver, Host | NoVoice);
    EXPECT_EQ(room->ownHostRight, 1);
    ChangeModes("me", Host | NoVoice, kObserver);
    EXPECT_EQ(room->ownHostRight, 0);
    // Taking host away from the user's own row clears ownHostRight and writes a "not host" line.
    EXPECT_TRUE(Pane().endsWith("*** op sets mode: not host for me ***\n"));
    EXPECT_TRUE(Pane().startsWith("me has joined the conversation\n"
                                  "bob has joined the conversation\n"
                                  "*** op sets mode: host for BOB ***\n"));
}

TEST_F(MemberEventsTest, ModeLineShownForUnknownMemberAndEmptyText) {
    ChangeModes("ghost", kSpeaker, kSpeaker);
    // No row exists for ghost and the modes do not change, yet the line is still written, with
    // empty mode text between two spaces.
    EXPECT_EQ(Pane(), "*** op sets mode:  for ghost ***\n");
}

TEST_F(MemberEventsTest, NicknameChangeRenamesRowAndOwnNickname) {
    Join("me", kObserver);
    Join("bob", kObserver);
    // Only the "Nickname" property renames a row; the NicknameOp and Identity changes on bob leave
    // his row alone and add no rename line.
    MemberEvents::PropertyChanged(*room, ownNickname, "me", "me", "Nickname",
                                  Ref(CVariant::String("me")), Ref(CVariant::String("myself")));
    MemberEvents::PropertyChanged(*room, ownNickname, "bob", "bob", "NicknameOp",
                                  Ref(CVariant::String("x")), Ref(CVariant::String("y")));
    MemberEvents::PropertyChanged(*room, ownNickname, "bob", "bob", "Identity",
                                  Ref(CVariant::String("x")), Ref(CVariant::String("y")));
    EXPECT_EQ(List().RowText(0), "myself");
    EXPECT_EQ(List().RowText(1), "bob");
    EXPECT_EQ(ownNickname, "myself");
    EXPECT_TRUE(Pane().endsWith("*** me is now known as myself\n"));
}

TEST_F(MemberEventsTest, ModerationTogglesObserverImagesButKeepsVoicedSpeakers) {
    Join("me", Host);
    Join("quiet", kObserver);
    Join("voiced", kSpeaker);
    Join("later", kObserver);
    ChangeModes("later", kObserver, kSpeaker); // item data now shows voice

    // The test sets roomModes to the new value first and passes the previous modes, which
    // ApplyModerationChanged compares against.
    const std::int32_t before = room->roomModes;
    room->roomModes = kModerated;
    MemberEvents::ApplyModerationChanged(*room, before);
    EXPECT_EQ(List().RowImage(0), ImageHost);
    // Only quiet, an observer without voice, switches to the observer image; the host, the member
    // voiced at join and the one voiced by a mode change keep theirs.
    EXPECT_EQ(List().RowImage(1), ImageObserver);
    EXPECT_EQ(List().RowImage(2), ImageSpeaker);
    EXPECT_EQ(List().RowImage(3), ImageSpeaker);

    room->roomModes = 0;
    MemberEvents::ApplyModerationChanged(*room, kModerated);
    // Lifting moderation turns the observer back into a speaker.
    EXPECT_EQ(List().RowImage(1), ImageSpeaker);

    // Properties arriving with an unchanged bit do nothing; a received unmoderated room neither.
    MemberEvents::ApplyModerationReceived(*room, 0);
    EXPECT_EQ(List().RowImage(1), ImageSpeaker);
    room->roomModes = kModerated | 0x20;
    // The moderated bit arrives alongside a bit that was already set, so only the moderated bit
    // counts as new and observers switch.
    MemberEvents::ApplyModerationReceived(*room, 0x20);
    EXPECT_EQ(List().RowImage(1), ImageObserver);
    room->roomModes = 0;
    // Moderation going away through received properties leaves the observer image in place.
    MemberEvents::ApplyModerationReceived(*room, kModerated);
    EXPECT_EQ(List().RowImage(1), ImageObserver);
}

TEST_F(MemberEventsTest, LeaveFindsRowWithoutRegardToCase) {
    Join("me", kObserver);
    Join("Bob", kObserver);
    // Left matches "bOB" to the row "Bob" without regard to case, leaving only the user's row.
    MemberEvents::Left(*room, "bOB");
    EXPECT_EQ(List().RowCount(), 1);
    // KickedText only formats the kick message from nickname, room and reason.
    EXPECT_EQ(MemberEvents::KickedText("bob", "#r", "flood"),
              "bob got kicked from room #r, because: flood");
}

TEST_F(MemberEventsTest, SelectedMemberIsFirstSelectedRowInRowOrder) {
    Join("me", kObserver);
    Join("a", kObserver);
    Join("b", kObserver);
    EXPECT_EQ(List().SelectedMember(), "");
    List().SelectRow(2);
    List().SelectRow(1);
    // Row 2 was selected before row 1, yet SelectedMember gives the first selected row in row
    // order, and the room's SelectedMember agrees.
    EXPECT_EQ(List().SelectedMember(), "a");
    EXPECT_EQ(room->SelectedMember(), "a");
    EXPECT_EQ(List().SelectedMembers(), (std::vector<std::string>{"a", "b"}));
}

} // namespace
