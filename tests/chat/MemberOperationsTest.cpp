// The member and server commands through the real view, its dialogs and the real control,
// logged on to a scripted peer: the exact lines each command sends, what it refuses before
// anything is sent, and what the user sees when the server refuses.
#include "ConversationFixture.h"
#include "support/QtPrinters.h"
#include "support/TestNames.h"

#include "chat/BanDlg.h"
#include "chat/InviteDlg.h"
#include "chat/KickDlg.h"
#include "chat/MemberModes.h"
#include "chat/NicknameDlg.h"
#include "chat/ServerOperations.h"
#include "chat/ViewState.h"
#include "resources/ResourceIds.h"

#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

using testsupport::WaitFor;

// The message box text a member command shows when the selected row is the user's own; KickAndBan
// shows it once for each half it refuses.
constexpr const char* kSelf = "You cannot select yourself.";

// Logs on as alice through ConversationFixture and enters #r, whose names reply makes alice host
// (@), leaves bob plain and voices carol (+).
class MemberOperations : public ConversationFixture {
protected:
    // Points at the room entered in SetUp; a test can repoint it at another room it enters.
    CChatRoom* room = nullptr;
    // What the next dialog gets typed into its edit; empty optional: Cancel.
    std::optional<QString> typed = QStringLiteral("flood");
    // Counts every dialog handed to Fill, cancelled or not, so a test can prove a refused command
    // opened none.
    int dialogs = 0;

    void SetUp() override {
        ConversationFixture::SetUp();
        // Stops when the base fixture failed to log on, since no room could be entered.
        if (HasFatalFailure())
            return;
        // The names reply is set before Enter, so the member list of #r gets these three rows.
        names[QByteArrayLiteral("#r")] = QByteArrayLiteral("@alice bob +carol");
        room = &Enter("#r");
        // Every dialog a command opens is answered by Fill instead of being shown.
        answerDialog = [this](QDialog& dialog) { return Fill(dialog); };
        // Drains the lines sent while entering the room, so each test starts with nothing pending.
        Sent();
    }

    // With no typed text the dialog is rejected. Otherwise the text goes into the edit of
    // whichever dialog type this is, and the dialog is accepted. kUseDialogResult tells the
    // prompter to take the dialog's own result. Ban dialogs go to FillBan, which ignores typed,
    // and a dialog of any other type is accepted unchanged.
    int Fill(QDialog& dialog) {
        ++dialogs;
        if (!typed)
            return int(QDialog::Rejected);
        if (auto* kick = dynamic_cast<CKickDlg*>(&dialog))
            kick->ReasonEdit()->setText(*typed);
        else if (auto* invite = dynamic_cast<CInviteDlg*>(&dialog))
            invite->NicknameEdit()->setText(*typed);
        else if (auto* nick = dynamic_cast<CNicknameDlg*>(&dialog))
            nick->NicknameEdit()->setText(*typed);
        else if (auto* ban = dynamic_cast<CBanDlg*>(&dialog))
            return FillBan(*ban);
        dialog.accept();
        return CPrompter::kUseDialogResult;
    }

    // The ban dialog of the next Ban / Un-Ban command.
    std::function<void(CBanDlg&)> banFields;
    // Applies the fields a test set in banFields, if any; otherwise the dialog is accepted with
    // its defaults.
    int FillBan(CBanDlg& dialog) {
        if (banFields)
            banFields(dialog);
        dialog.accept();
        return CPrompter::kUseDialogResult;
    }

    void Select(const char* nickname) {
        // SelectRow adds to the selection, so the old one is cleared first; an unknown nickname
        // fails the test and returns before selecting.
        room->memberList->clearSelection();
        const int row = room->memberList->FindRow(nickname);
        ASSERT_GE(row, 0) << nickname;
        room->memberList->SelectRow(row);
    }

    // Every line the client sent since the last call, once it has sent all it had to.
    QList<QByteArray> Sent() {
        // The sync must succeed before takeNew, or lines still on their way would be missed and
        // show up in the next call.
        EXPECT_TRUE(peer.sync());
        return peer.takeNew();
    }

    QString ServerPane() const { return view->ServerPane()->toPlainText(); }
    QString RoomPane() const { return room->history->toPlainText(); }
};

// Builds the QList of expected lines from literals, for comparing with Sent().
QList<QByteArray> Lines(std::initializer_list<const char*> lines) {
    QList<QByteArray> list;
    for (const char* line : lines)
        list << QByteArray(line);
    return list;
}

// One command on one selected member: exactly these lines, and these message boxes.
struct CommandRow {
    const char* name;
    int command;
    const char* selected;
    // The text Fill puts into the dialog; an empty optional cancels it.
    std::optional<QString> typed;
    QList<QByteArray> lines;
    std::vector<std::string> messages;
    // Marks the room moderated before the command runs; Speaker and Observer are enabled only
    // then.
    bool moderated = false;
};

void PrintTo(const CommandRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCommand : public MemberOperations, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(MemberCommand, SendsExactlyItsLines) {
    const CommandRow& row = GetParam();
    if (row.moderated)
        room->roomModes |= RoomMode::Moderated; // as the room's properties would tell
    Select(row.selected);
    typed = row.typed;
    // Run returns true even for a cancelled dialog or a refusal, so the lines and messages are
    // what tell the cases apart.
    ASSERT_TRUE(commands.Query(row.command).enabled);
    ASSERT_TRUE(commands.Run(row.command));
    EXPECT_EQ(Sent(), row.lines);
    EXPECT_EQ(messages, row.messages);
}

// KickWithoutReason drops the trailing parameter entirely. KickAndBan sends the kick and then a
// ban on the nickname with any user and host. Cancelling the kick dialog also skips the ban.
// ParticipantOfParticipant sends nothing because carol holds no host mode to remove.
const CommandRow kCommands[] = {
    {"Kick", ID_MEMBER_KICK, "bob", "flood", Lines({"KICK #r bob :flood"}), {}},
    {"KickWithoutReason", ID_MEMBER_KICK, "bob", "", Lines({"KICK #r bob"}), {}},
    {"KickCancelled", ID_MEMBER_KICK, "bob", std::nullopt, {}, {}},
    {"KickYourself", ID_MEMBER_KICK, "alice", "flood", {}, {kSelf}},
    {"KickAndBan",
     ID_MEMBER_KICKBAN,
     "bob",
     "flood",
     Lines({"KICK #r bob :flood", "MODE #r +b bob!*@*"}),
     {}},
    {"KickAndBanCancelled", ID_MEMBER_KICKBAN, "bob", std::nullopt, {}, {}},
    {"KickAndBanYourselfTellsTwice", ID_MEMBER_KICKBAN, "alice", "flood", {}, {kSelf, kSelf}},
    {"Host", ID_MEMBER_HOST, "bob", {}, Lines({"MODE #r +o bob"}), {}},
    // No check on the user himself: he already is host, so there is nothing to send.
    {"HostYourself", ID_MEMBER_HOST, "alice", {}, {}, {}},
    {"ParticipantYourself", ID_MEMBER_PARTICIPANT, "alice", {}, Lines({"MODE #r -o alice"}), {}},
    {"ParticipantOfParticipant", ID_MEMBER_PARTICIPANT, "carol", {}, {}, {}},
    {"Speaker", ID_MEMBER_SPEAKER, "bob", {}, Lines({"MODE #r +v bob"}), {}, true},
    {"Observer", ID_MEMBER_OBSERVER, "carol", {}, Lines({"MODE #r -v carol"}), {}, true},
    {"WhoIs", ID_MEMBER_WHOIS, "carol", {}, Lines({"WHOIS carol"}), {}},
    // Ignoring is the control's own list: nothing goes to a server that has no SILENCE.
    {"Ignore", ID_MEMBER_IGNORE, "bob", {}, {}, {}},
    {"Invite", ID_MEMBER_INVITE, "bob", "dave", Lines({"INVITE dave #r"}), {}},
};

INSTANTIATE_TEST_SUITE_P(Commands, MemberCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberOperations, HostCommandsFollowTheUsersOwnRowAndSpeakerTheModeration) {
    // bob is selected and alice is host from her "@", so all four host commands start enabled.
    Select("bob");
    const int hostCommands[] = {ID_MEMBER_KICK, ID_MEMBER_KICKBAN, ID_MEMBER_HOST,
                                ID_MEMBER_PARTICIPANT};
    for (int id : hostCommands)
        EXPECT_TRUE(commands.Query(id).enabled) << id;
    // Not moderated: voice does not matter.
    EXPECT_FALSE(commands.Query(ID_MEMBER_SPEAKER).enabled);
    EXPECT_FALSE(commands.Query(ID_MEMBER_OBSERVER).enabled);

    // The server takes alice's host away; her own row decides ownHostRight, so the host commands
    // turn off.
    peer.send(":bob!bob@example.org MODE #r -o alice");
    ASSERT_TRUE(WaitFor([&] { return room->ownHostRight == 0; }));
    for (int id : hostCommands) {
        EXPECT_FALSE(commands.Query(id).enabled) << id;
        // Running a disabled command returns false, opens no dialog and sends nothing.
        EXPECT_FALSE(commands.Run(id)) << id;
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Sent(), QList<QByteArray>());
    // The commands without a rule of their own stay with the menu over a member.
    for (int id : {ID_MEMBER_WHOIS, ID_MEMBER_IGNORE, ID_MEMBER_RECOGNIZE, ID_MEMBER_INVITE})
        EXPECT_TRUE(commands.Query(id).enabled) << id;
}

// Targets and values the server would read as several parameters, or as something else, are
// refused by the control with its error and never reach the wire.
struct BadTargetRow {
    const char* name;
    int command;
    // Typed into the invite or nickname dialog.
    QString typed;
};

void PrintTo(const BadTargetRow& row, std::ostream* os) {
    *os << row.name;
}

class BadTarget : public MemberOperations, public ::testing::WithParamInterface<BadTargetRow> {};

TEST_P(BadTarget, IsRefusedAndNeverSent) {
    Select("bob");
    typed = GetParam().typed;
    ASSERT_TRUE(commands.Run(GetParam().command));
    EXPECT_EQ(Sent(), QList<QByteArray>());
    // A nickname refusal goes to the server pane and keeps the old nickname. A member-command
    // refusal shows one message box that names the room and says the value is not a nickname.
    if (GetParam().command == ID_EDIT_NICKNAME) {
        EXPECT_TRUE(ServerPane().contains(QStringLiteral("cannot be used as a nickname")))
            << ServerPane().toStdString();
        EXPECT_EQ(view->State().OwnNickname(), "alice");
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages.front().find("#r"), std::string::npos) << messages.front();
        EXPECT_NE(messages.front().find("is not a nickname"), std::string::npos)
            << messages.front();
    }
}

// Each value is empty, or holds a blank, a leading colon, CR LF, a NUL or a comma, any of which
// would split or shift the IRC line. A leading "#" is refused for nicknames as well.
INSTANTIATE_TEST_SUITE_P(
    Targets, BadTarget,
    ::testing::Values(BadTargetRow{"InviteEmpty", ID_MEMBER_INVITE, ""},
                      BadTargetRow{"InviteBlank", ID_MEMBER_INVITE, "bo b"},
                      BadTargetRow{"InviteColon", ID_MEMBER_INVITE, ":bob"},
                      BadTargetRow{"InviteLineBreak", ID_MEMBER_INVITE, "bob\r\nQUIT"},
                      BadTargetRow{"InviteNul", ID_MEMBER_INVITE, QString("bo") + QChar(0) + "b"},
                      BadTargetRow{"InviteComma", ID_MEMBER_INVITE, "bob,carol"},
                      BadTargetRow{"NicknameColon", ID_EDIT_NICKNAME, ":alicia"},
                      BadTargetRow{"NicknameNul", ID_EDIT_NICKNAME,
                                   QString("ali") + QChar(0) + "cia"},
                      BadTargetRow{"NicknameRoomSign", ID_EDIT_NICKNAME, "#alicia"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberOperations, AKickedMemberIsToldOfAndLeavesTheList) {
    Select("bob");
    typed = QStringLiteral("flood");
    ASSERT_TRUE(commands.Run(ID_MEMBER_KICK));
    EXPECT_EQ(Sent(), Lines({"KICK #r bob :flood"}));
    // The server's KICK, not the command, removes bob; his selected row goes with him, leaving
    // nothing selected.
    peer.send(":alice!alice@127.0.0.1 KICK #r bob :flood");
    ASSERT_TRUE(WaitFor([&] { return room->memberList->FindRow("bob") < 0; }));
    // The kick is told in a message box built by KickedText.
    EXPECT_EQ(messages, std::vector<std::string>{"bob got kicked from room #r, because: flood"});
    EXPECT_EQ(room->memberList->RowCount(), 2);
    EXPECT_EQ(room->memberList->SelectedMember(), "");
    EXPECT_FALSE(commands.Query(ID_MEMBER_KICK).enabled) << "nobody is selected now";
}

TEST_F(MemberOperations, AMemberListedWithAColonIsNotKicked) {
    // A hostile server can list a name that would read as the trailing parameter.
    names[QByteArrayLiteral("#x")] = QByteArrayLiteral("@alice :evil");
    // A second room is entered; SetUp's room pointer is replaced by this one for the rest of the
    // test.
    room = &Enter("#x", 2);
    Sent();
    Select(":evil");
    typed = QStringLiteral("bye");
    ASSERT_TRUE(commands.Run(ID_MEMBER_KICKBAN));
    EXPECT_EQ(Sent(), QList<QByteArray>());
    ASSERT_EQ(messages.size(), 2u) << "the kick and the ban are each refused";
    // The refused name stays listed on row 1 because nothing was sent.
    EXPECT_EQ(room->memberList->FindRow(":evil"), 1);
}

TEST_F(MemberOperations, AnEmptyNicknameChangesNothingAndTheServerSaysWhenItChanged) {
    // An empty nickname sends no NICK at all.
    typed = QString();
    ASSERT_TRUE(commands.Run(ID_EDIT_NICKNAME));
    EXPECT_EQ(Sent(), QList<QByteArray>());

    typed = QStringLiteral("alicia");
    ASSERT_TRUE(commands.Run(ID_EDIT_NICKNAME));
    EXPECT_EQ(Sent(), Lines({"NICK alicia"}));
    EXPECT_EQ(view->State().OwnNickname(), "alice") << "not before the server says so";
    peer.send(":alice!alice@127.0.0.1 NICK :alicia");
    // The own nickname and row 0 change only on the server's NICK echo.
    ASSERT_TRUE(WaitFor([&] { return view->State().OwnNickname() == "alicia"; }));
    EXPECT_EQ(room->memberList->RowText(0), "alicia");
    // The renamed user is still himself to a kick.
    Select("alicia");
    ASSERT_TRUE(commands.Run(ID_MEMBER_KICK));
    // The self-check compares against the new nickname, so kicking "alicia" is refused.
    EXPECT_EQ(messages, std::vector<std::string>{kSelf});
    EXPECT_EQ(Sent(), QList<QByteArray>());
}

// The server's refusals: shown where they belong (a room's error box, or the server pane),
// and nothing changes here.
struct RefusalRow {
    const char* name;
    int command;
    const char* selected;
    QString typed;
    QByteArray sent;
    QByteArray answer;
    const char* reason;
    // True when the reason must show in the server pane rather than a message box; in this table
    // only NicknameInUse, which belongs to no room.
    bool inServerPane;
};

void PrintTo(const RefusalRow& row, std::ostream* os) {
    *os << row.name;
}

class Refusal : public MemberOperations, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(Refusal, ShowsTheServersReasonAndChangesNothing) {
    const RefusalRow& row = GetParam();
    Select(row.selected);
    typed = row.typed;
    // Row count and the selected row's image are captured first, so the refusal can be shown to
    // change neither.
    const int rows = room->memberList->RowCount();
    const int image = room->memberList->RowImage(room->memberList->FindRow(row.selected));
    ASSERT_TRUE(commands.Run(row.command));
    EXPECT_EQ(Sent(), QList<QByteArray>{row.sent});
    peer.send(row.answer);
    // The answer is both read by the client and settled before anything is checked.
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(Settled());
    if (row.inServerPane) {
        EXPECT_TRUE(ServerPane().contains(QString::fromLatin1(row.reason)))
            << ServerPane().toStdString();
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages.front().find(row.reason), std::string::npos) << messages.front();
        EXPECT_NE(messages.front().find("#r"), std::string::npos) << messages.front();
    }
    EXPECT_EQ(room->memberList->RowCount(), rows);
    EXPECT_EQ(room->memberList->RowImage(room->memberList->FindRow(row.selected)), image);
    // alice keeps her host right, her nickname and row 0 after every refusal, including the
    // refused NICK.
    EXPECT_EQ(room->ownHostRight, 1);
    EXPECT_EQ(view->State().OwnNickname(), "alice");
    EXPECT_EQ(room->memberList->RowText(0), "alice");
}

// NicknameInUse still selects bob because the test reads his row image, though the nickname
// command needs no selection.
INSTANTIATE_TEST_SUITE_P(
    Answers, Refusal,
    ::testing::Values(RefusalRow{"KickNotOperator", ID_MEMBER_KICK, "bob", "flood",
                                 "KICK #r bob :flood",
                                 ":irc.test.local 482 alice #r :You're not channel operator",
                                 "You're not channel operator", false},
                      RefusalRow{"HostNotOnRoom",
                                 ID_MEMBER_HOST,
                                 "bob",
                                 {},
                                 "MODE #r +o bob",
                                 ":irc.test.local 441 alice bob #r :They aren't on that channel",
                                 "They aren't on that channel",
                                 false},
                      RefusalRow{"InviteAlreadyOn", ID_MEMBER_INVITE, "bob", "carol",
                                 "INVITE carol #r",
                                 ":irc.test.local 443 alice carol #r :is already on channel",
                                 "is already on channel", false},
                      RefusalRow{"NicknameInUse", ID_EDIT_NICKNAME, "bob", "bob", "NICK bob",
                                 ":irc.test.local 433 alice bob :Nickname already in use",
                                 "Nickname already in use", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberOperations, WhoIsAnswersWithTheIdentityOrAnEmptyOne) {
    Select("bob");
    ASSERT_TRUE(commands.Run(ID_MEMBER_WHOIS));
    EXPECT_EQ(Sent(), Lines({"WHOIS bob"}));
    // The user and host of the identity reply are joined as user@host in the room pane line.
    peer.send(":irc.test.local 311 alice bob ~bob example.org * :Bob");
    peer.send(":irc.test.local 318 alice bob :End of WHOIS list");
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(RoomPane().endsWith("*** bob is ~bob@example.org ***\n"))
        << RoomPane().toStdString();

    // This engine answers only with an identity; another control may leave it out, and an
    // answer may name no room.
    CItemBag answer = CItemBag::Make("Member");
    answer.SetItem("Nickname", CVariant::String("carol"));
    answer.SetItem("Modes", CVariant::Long(MemberMode::Participant));
    // The control's signal is emitted directly, with a bag holding no Identity, so the line shows
    // an empty identity.
    emit view->Control()->MemberPropertiesReceived(room->roomObject, answer);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(RoomPane().endsWith("*** carol is  ***\n")) << RoomPane().toStdString();
    answer.SetItem("Identity", CVariant::String("carol@example.org"));
    // A default CRoomObject names no room, so the identity line goes to the server pane.
    emit view->Control()->MemberPropertiesReceived(CRoomObject(), answer);
    EXPECT_TRUE(ServerPane().endsWith("*** carol is carol@example.org ***\n"))
        << ServerPane().toStdString();
}

TEST_F(MemberOperations, IgnoredMembersSayNothingUntilRecognized) {
    Select("bob");
    ASSERT_TRUE(commands.Run(ID_MEMBER_IGNORE));
    // Ignoring happens in the client: the row gets the ignored image and a mode line by alice
    // appears, while nothing is sent.
    ASSERT_TRUE(WaitFor([&] { return room->memberList->RowImage(1) == ImageIgnored; }));
    EXPECT_TRUE(RoomPane().endsWith("*** alice sets mode: ignored for bob ***\n"))
        << RoomPane().toStdString();

    peer.send(":bob!bob@example.org PRIVMSG #r :ignored words");
    peer.send(":bob!bob@example.org PRIVMSG alice :ignored whisper");
    peer.send(":carol!carol@example.org PRIVMSG #r :carol speaks");
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(RoomPane().contains(QStringLiteral("carol speaks")));
    // bob's room message and private message are both dropped, while carol's message still shows.
    EXPECT_FALSE(RoomPane().contains(QStringLiteral("ignored words")));
    EXPECT_FALSE(ServerPane().contains(QStringLiteral("ignored whisper")));
    // Still ignored under a new name.
    peer.send(":bob!bob@example.org NICK :robert");
    peer.send(":robert!bob@example.org PRIVMSG #r :renamed words");
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(RoomPane().contains(QStringLiteral("renamed words")));

    Select("robert");
    ASSERT_TRUE(commands.Run(ID_MEMBER_RECOGNIZE));
    // bob had no voice, but #r is not moderated, so recognizing him brings back the speaker image.
    ASSERT_TRUE(WaitFor([&] { return room->memberList->RowImage(1) == ImageSpeaker; }));
    EXPECT_TRUE(RoomPane().endsWith("*** alice sets mode: not igored for robert ***\n"))
        << RoomPane().toStdString();
    peer.send(":robert!bob@example.org PRIVMSG #r :heard again");
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(RoomPane().contains(QStringLiteral("heard again")));
    // Neither ignore nor recognize sent anything, and no message box appeared.
    EXPECT_EQ(Sent(), QList<QByteArray>());
    EXPECT_TRUE(messages.empty());
}

// Ban / Un-Ban: the dialog's fields become the query bag, and the control turns the bag into
// the line of the server's family.
struct BanRow {
    const char* name;
    // The checked ban button: 1 bans, 0 un-bans, as the rows use it.
    int ban;
    // Property index as FillBanQuery reads it: 0 IP address, 1 nickname, 2 user name.
    int property;
    // Operation index: 0 equal to, 1 contains, 2 starts with, 3 ends with.
    int operation;
    QString value;
    // Sent as seconds: 30 gives 1800, 1 gives 60, and 2147483647 gives 128849018820, past 32 bits.
    QString minutes;
    QString reason;
    QByteArray version; // the server's 004 version word
    QList<QByteArray> lines;
    const char* error; // server pane text when nothing is sent
};

void PrintTo(const BanRow& row, std::ostream* os) {
    *os << row.name;
}

class ServerBan : public MemberOperations, public ::testing::WithParamInterface<BanRow> {};

TEST_P(ServerBan, SendsTheFamilysLineOrRefuses) {
    const BanRow& row = GetParam();
    EXPECT_FALSE(commands.Query(ID_SERVER_BAN).enabled) << "not before the server says so";
    // The version word in the 004 reply picks the server family; the operator reply and +o on
    // alice give the sysop right that enables Ban.
    peer.send(":irc.test.local 004 alice irc.test.local " + row.version + " iosw biklmnopstv");
    peer.send(":irc.test.local 381 alice :You are now an IRC operator");
    peer.send(":irc.test.local MODE alice :+o");
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(WaitFor([&] { return commands.Query(ID_SERVER_BAN).enabled; }));
    // Drains whatever the client sent in answer before the dialog runs.
    Sent();
    banFields = [&](CBanDlg& dialog) {
        dialog.BanButton(row.ban)->setChecked(true);
        dialog.PropertyButton(row.property)->setChecked(true);
        dialog.OperationButton(row.operation)->setChecked(true);
        dialog.ValueEdit()->setText(row.value);
        dialog.MinutesEdit()->setText(row.minutes);
        dialog.ReasonEdit()->setText(row.reason);
    };
    ASSERT_TRUE(commands.Run(ID_SERVER_BAN));
    EXPECT_EQ(Sent(), row.lines);
    if (row.lines.isEmpty()) {
        EXPECT_TRUE(ServerPane().contains(QString::fromLatin1(row.error)))
            << ServerPane().toStdString();
    }
    EXPECT_TRUE(messages.empty());
}

// With one family every ban is a KLINE on a nick!user@host mask. With the other, nickname bans are
// QLINE, user-name bans KLINE on user@host, and IP bans ZLINE. StartsWith appends "*", Contains
// wraps the value in "*", and EndsWith prepends one. Un-ban lines drop time and reason, and an
// empty reason becomes "Banned". Wildcards, blanks, colons, line breaks and NUL in the value are
// refused, as is an unknown version word.
INSTANTIATE_TEST_SUITE_P(
    Fields, ServerBan,
    ::testing::Values(
        BanRow{"NickStartsWith", 1, 1, 2, "guest", "30", "flood", "ngircd-26.1",
               Lines({"KLINE guest*!*@* 1800 :flood"}), ""},
        BanRow{"UnBanSameForm", 0, 1, 2, "guest", "30", "flood", "ngircd-26.1",
               Lines({"KLINE guest*!*@*"}), ""},
        BanRow{"IpEqualTo", 1, 0, 0, "192.0.2.7", "1", "", "ngircd-26.1",
               Lines({"KLINE *!*@192.0.2.7 60 :Banned"}), ""},
        BanRow{"LongestBan", 1, 0, 0, "192.0.2.7", "2147483647", "x", "ngircd-26.1",
               Lines({"KLINE *!*@192.0.2.7 128849018820 :x"}), ""},
        BanRow{"InspNickContains", 1, 1, 1, "guest", "5", "flood", "InspIRCd-3",
               Lines({"QLINE *guest* 300 :flood"}), ""},
        BanRow{"InspUserEndsWith", 1, 2, 3, "bot", "5", "flood", "InspIRCd-3",
               Lines({"KLINE *bot@* 300 :flood"}), ""},
        BanRow{"InspIpEqualTo", 1, 0, 0, "192.0.2.7", "5", "flood", "InspIRCd-3",
               Lines({"ZLINE 192.0.2.7 300 :flood"}), ""},
        BanRow{"InspUnBanIp", 0, 0, 0, "192.0.2.7", "5", "flood", "InspIRCd-3",
               Lines({"ZLINE 192.0.2.7"}), ""},
        BanRow{"EmptyValue", 1, 1, 0, "", "5", "flood", "ngircd-26.1", {}, "A ban needs"},
        BanRow{"ValueWithBlank",
               1,
               1,
               0,
               "guest one",
               "5",
               "x",
               "ngircd-26.1",
               {},
               "cannot be part of a ban mask"},
        BanRow{"ValueWithColon",
               1,
               1,
               0,
               ":guest",
               "5",
               "x",
               "ngircd-26.1",
               {},
               "cannot be part of a ban mask"},
        BanRow{"ValueWithLineBreak",
               1,
               2,
               0,
               "bot\r\nQUIT",
               "5",
               "x",
               "InspIRCd-3",
               {},
               "cannot be part of a ban mask"},
        BanRow{"ValueWithNul",
               1,
               2,
               0,
               QString("bo") + QChar(0) + "t",
               "5",
               "x",
               "InspIRCd-3",
               {},
               "cannot be part of a ban mask"},
        BanRow{"ValueWithWildcard",
               1,
               1,
               0,
               "gu*st",
               "5",
               "x",
               "ngircd-26.1",
               {},
               "cannot be part of a ban mask"},
        BanRow{"UnknownServer",
               1,
               1,
               0,
               "guest",
               "5",
               "x",
               "mystery-1.0",
               {},
               "not supported on this server"}),
    [](const auto& info) { return std::string(info.param.name); });

// FillBanQuery marks the bag as a "Query" and adds the item named by the property index. It adds
// the operation item only when the operation is not 0, equal to.
TEST(BanQuery, HoldsThePropertyAndTheOperationUnlessEqualTo) {
    struct Row {
        int property;
        int operation;
        std::vector<std::pair<std::string, std::string>> items;
    };
    const Row rows[] = {
        {1, 2, {{"Nickname", "guest"}, {"NicknameOp", "StartsWith"}}},
        {1, 0, {{"Nickname", "guest"}}},
        {0, 1, {{"IPAddress", "guest"}, {"IPAddressOp", "Contains"}}},
        {2, 3, {{"UserName", "guest"}, {"UserNameOp", "EndsWith"}}},
    };
    for (const Row& row : rows) {
        CItemBag query = CItemBag::Make();
        CServerOperations::FillBanQuery(query, row.property, row.operation, "guest");
        EXPECT_EQ(query.BagKind(), "Query");
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, value] : query.Items())
            items.emplace_back(name, value.ToString());
        EXPECT_EQ(items, row.items) << row.property << " " << row.operation;
    }
}

TEST_F(MemberOperations, ServerRightsComeFromTheUsersOwnModesAndEndWithTheConnection) {
    // Another user's modes give nothing; a clear bit takes nothing away.
    peer.send(":irc.test.local MODE bob :+o");
    ASSERT_TRUE(peer.sync());
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(commands.Query(ID_SERVER_BAN).enabled);
    peer.send(":irc.test.local MODE alice :+o");
    ASSERT_TRUE(WaitFor([&] { return view->State().OwnRights().sysop; }));
    EXPECT_TRUE(commands.Query(ID_SERVER_BAN).enabled);
    // A later -o on alice leaves the sysop right and Ban enabled.
    peer.send(":irc.test.local MODE alice :-o");
    ASSERT_TRUE(peer.sync());
    EXPECT_TRUE(commands.Query(ID_SERVER_BAN).enabled);

    // Refused by the server: shown in the server pane.
    peer.send(":irc.test.local 004 alice irc.test.local ngircd-26.1 iosw biklmnopstv");
    ASSERT_TRUE(peer.sync());
    // Only property and value are set; the line shows the defaults of ban, equal to, 1 minute as
    // 60 seconds, and reason "Banned".
    banFields = [](CBanDlg& dialog) {
        dialog.PropertyButton(1)->setChecked(true);
        dialog.ValueEdit()->setText(QStringLiteral("guest"));
    };
    ASSERT_TRUE(commands.Run(ID_SERVER_BAN));
    EXPECT_EQ(Sent(), Lines({"KLINE guest!*@* 60 :Banned"}));
    peer.send(":irc.test.local 481 alice :Permission denied - You're not an IRC operator");
    ASSERT_TRUE(peer.sync());
    // The server's refusal of the KLINE shows in the server pane.
    EXPECT_TRUE(ServerPane().contains(QStringLiteral("You're not an IRC operator")));

    // A new log-on (here to the same peer) starts without the rights of the last one.
    peer.closeClient();
    ASSERT_TRUE(
        WaitFor([&] { return view->State().IsConnection(ConnectionState::Disconnected); }, 10000));
    // Counts USER lines the peer has received, so a new log-on can be told apart from the first.
    const auto users = [&] {
        return std::count_if(peer.received().begin(), peer.received().end(),
                             [](const QByteArray& line) { return line.startsWith("USER "); });
    };
    const auto before = users();
    view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "alice",
                                     CVariant::String("alice"), CVariant::String("Alice"),
                                     CVariant());
    ASSERT_TRUE(WaitFor([&] { return users() > before; }));
    // The welcome reply and end of MOTD complete the log-on to LoggedOn.
    peer.send(":irc.test.local 001 alice :Welcome alice!alice@127.0.0.1");
    peer.send(":irc.test.local 376 alice :End of MOTD");
    ASSERT_TRUE(
        WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 10000));
    // The new connection starts without the sysop right, so Ban is disabled again.
    EXPECT_FALSE(view->State().OwnRights().sysop);
    EXPECT_FALSE(commands.Query(ID_SERVER_BAN).enabled);
}

} // namespace
