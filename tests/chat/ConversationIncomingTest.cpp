// Incoming room and private messages, room errors and invitations through the real view and
// control: where each text goes, how it reads, the tab marks and the member images.
#include "ConversationFixture.h"

#include "chat/IncomingMessages.h"

#include <algorithm>

namespace {

using testsupport::WaitFor;

// One message as the room object delivers it, with its type flags and its text as a variant. The
// row also holds the room pane's lines and the tab mark expected afterwards.
struct AcceptRow {
    const char* name;
    std::int32_t type;
    CVariant text;
    std::vector<std::string> lines; // the room's pane afterwards
    int mark;                       // the room's tab mark when it is not selected
};

// The row as the test listing shows it.
void PrintTo(const AcceptRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class RoomMessageAcceptance : public ConversationFixture,
                              public ::testing::WithParamInterface<AcceptRow> {};

// A second room is entered so that #t is not the selected tab, because only rooms out of view get
// a new mark. The message goes to the control directly, and Settled waits for the queued delivery
// before the pane is read.
TEST_P(RoomMessageAcceptance, ShownWithItsVerbAndMark) {
    const AcceptRow& row = GetParam();
    CChatRoom& room = Enter("#t");
    Enter("#other");
    ASSERT_NE(view->State().CurrentTab(), room.tabIndex);
    view->Control()->RoomMessageReceived(room.roomObject, "bob", row.type, row.text, {}, {});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(testsupport::PaneLines(room.history), row.lines);
    EXPECT_EQ(view->Tabs()->TabImage(room.tabIndex), row.mark);
}

// Say, whisper and action set marks 2, 3 and 4; the other accepted types leave 0. A string inside
// a reference is unwrapped, but a say without a string shows nothing. Each line is the sender and
// the type's verb, a tab, then the text. A type with no verb still keeps the space, and a notice
// shows only its text. Inform and room-text types are dropped, and so is a mix of two type flags.
INSTANTIATE_TEST_SUITE_P(
    Types, RoomMessageAcceptance,
    ::testing::Values(
        AcceptRow{"Say", 0, CVariant::String("hi"), {"<bob says>\thi"}, 2},
        AcceptRow{"SayThroughReference",
                  0,
                  CVariant::Reference(CVariant::String("hi")),
                  {"<bob says>\thi"},
                  2},
        AcceptRow{"SayWithoutString", 0, CVariant::Long(5), {}, 0},
        AcceptRow{"Whisper", 0x20, CVariant::String("psst"), {"<bob whispers>\tpsst"}, 3},
        AcceptRow{"Action", 0x80, CVariant::String("waves"), {"<bob>\twaves"}, 4},
        AcceptRow{"Thought", 0x40, CVariant::String("hmm"), {"<bob thinks>\thmm"}, 0},
        AcceptRow{"Notice", 0x01, CVariant::String("note"), {"note "}, 0},
        AcceptRow{"SoundWithoutText", 0x100, CVariant(), {"<bob plays a sound>\t"}, 0},
        AcceptRow{"UnnamedTypeAccepted", 0x04, CVariant::String("x"), {"<bob >\tx"}, 0},
        AcceptRow{"InformDropped", 0x400, CVariant::String("x"), {}, 0},
        AcceptRow{"RoomTextNeverFromOutside", 0x800, CVariant::String("x"), {}, 0},
        AcceptRow{"CombinedTypeDropped", 0x20 | 0x80, CVariant::String("x"), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using IncomingTest = ConversationFixture;

// This goes through the real server connection. A message in the selected room is shown, and the
// mark set to 0 beforehand stays.
TEST_F(IncomingTest, TheSelectedRoomKeepsItsMark) {
    CChatRoom& room = Enter("#t");
    view->SetTabMark(room.tabIndex, 0);
    peer.send(":bob!bob@127.0.0.1 PRIVMSG #t :hello");
    ASSERT_TRUE(WaitFor([&] { return testsupport::PaneLines(room.history).size() == 1; }));
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (std::vector<std::string>{"<bob says>\thello"}));
    EXPECT_EQ(view->Tabs()->TabImage(room.tabIndex), 0);
}

TEST_F(IncomingTest, AwayNoticesChangeTheSendersImageAndReadBack) {
    CChatRoom& room = Enter("#t");
    CMemberListCtrl* list = room.memberList;
    const int bob = list->FindRow("bob");
    const int image = list->RowImage(bob);
    ASSERT_NE(image, 4);
    // The literal is split after \x01 because a hex escape takes every hex digit that follows it,
    // and A is one.
    peer.send(":bob!bob@127.0.0.1 NOTICE #t :\x01"
              "AWAY : Gone Fishing\x01");
    ASSERT_TRUE(WaitFor([&] { return list->RowImage(bob) == 4; }));
    // A second notice without a return keeps the away image as the remembered one.
    view->Control()->RoomMessageReceived(room.roomObject, "bob", 0x200,
                                         CVariant::String("AWAY : Still fishing"), {}, {});
    peer.send(":bob!bob@127.0.0.1 NOTICE #t :\x01"
              "AWAY\x01");
    ASSERT_TRUE(WaitFor([&] { return testsupport::PaneLines(room.history).size() == 3; }));
    EXPECT_EQ(list->RowImage(bob), 4);
    list->SetItemData(bob, image);
    view->Control()->RoomMessageReceived(room.roomObject, "bob", 0x200, CVariant::String("away"),
                                         {}, {});
    EXPECT_EQ(list->RowImage(bob), image);
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (std::vector<std::string>{"<bob notifies>\tAWAY : Gone Fishing",
                                        "<bob notifies>\tAWAY : Still fishing",
                                        "<bob notifies>\tI'm back!", "<bob notifies>\taway"}));
}

// Formatting codes are stripped before translation, so the translator gets hola amigos. The room
// text follows in parentheses on its own line. The colour escape is split from its digits for the
// same hex-escape reason as above.
TEST_F(IncomingTest, TranslatedWithTheRoomTextUnderIt) {
    CChatRoom& room = Enter("#t");
    room.roomLanguage = 6;
    room.readLanguage = 1;
    peer.send(":bob!bob@127.0.0.1 PRIVMSG #t :\x02hola\x0f \x03"
              "04amigos");
    ASSERT_TRUE(WaitFor([&] { return testsupport::PaneLines(room.history).size() == 2; }));
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (std::vector<std::string>{"<bob says>\t{1}hola amigos", "\t(hola amigos)"}));
    EXPECT_EQ(translator.Steps(), (std::vector<std::string>{"1:hola amigos"}));
}

// A private message from a member of the selected room appears there as a whisper and in the
// server pane as a say. The room keeps mark 0 while tab 1 gets mark 1.
TEST_F(IncomingTest, PrivateMessageFromAMemberOfTheSelectedRoom) {
    CChatRoom& room = Enter("#t");
    peer.send(":bob!bob@127.0.0.1 PRIVMSG alice :psst");
    ASSERT_TRUE(WaitFor([&] { return testsupport::PaneLines(room.history).size() == 1; }));
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (std::vector<std::string>{"<bob whispers>\tpsst"}));
    EXPECT_EQ(testsupport::PaneLines(view->ServerPane()).back(),
              "- Private message from <bob says>\tpsst");
    EXPECT_EQ(view->Tabs()->TabImage(room.tabIndex), 0);
    EXPECT_EQ(view->Tabs()->TabImage(1), 1);
}

// The whisper goes to the room where the sender is a member, not to the selected one. That room's
// tab gets the whisper mark 3.
TEST_F(IncomingTest, PrivateMessageFromAMemberOfAnotherRoom) {
    names["#b"] = "@alice dave";
    CChatRoom& withDave = Enter("#b", 2);
    CChatRoom& selected = Enter("#t");
    peer.send(":dave!dave@127.0.0.1 PRIVMSG alice :psst");
    ASSERT_TRUE(WaitFor([&] { return testsupport::PaneLines(withDave.history).size() == 1; }));
    EXPECT_EQ(testsupport::PaneLines(withDave.history),
              (std::vector<std::string>{"<dave whispers>\tpsst"}));
    EXPECT_TRUE(testsupport::PaneLines(selected.history).empty());
    EXPECT_EQ(view->Tabs()->TabImage(withDave.tabIndex), 3);
}

// A sender in no open room gets both forms, whisper and say, in the server pane.
TEST_F(IncomingTest, PrivateMessageFromAStrangerIsShownTwiceInTheServerPane) {
    Enter("#t");
    const std::size_t before = testsupport::PaneLines(view->ServerPane()).size();
    peer.send(":eve!eve@127.0.0.1 PRIVMSG alice :psst");
    ASSERT_TRUE(
        WaitFor([&] { return testsupport::PaneLines(view->ServerPane()).size() == before + 2; }));
    const std::vector<std::string> lines = testsupport::PaneLines(view->ServerPane());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"- Private message from <eve whispers>\tpsst",
                                        "- Private message from <eve says>\tpsst"}));
    EXPECT_EQ(view->Tabs()->TabImage(1), 1);
}

// The key-needed error only flags the state and shows no message. Another code, such as 404,
// becomes a message naming the room, the code and the text.
TEST_F(IncomingTest, RoomErrorsAskForAKeyOrSayWhatWentWrong) {
    CChatRoom& room = Enter("#t");
    view->Control()->RoomError(room.roomObject, CIncomingMessages::kKeyNeededError, "key");
    EXPECT_TRUE(view->State().RoomKeyNeeded());
    EXPECT_TRUE(messages.empty());
    view->Control()->RoomError(room.roomObject, 404, "Cannot send to channel");
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Error in room #t - 404: Cannot send to channel"}));
}

// Answering yes to the prompt opens #new as tab 3 and records the invitation in the server pane. A
// later invitation to a room that is already open shows a refusal and opens no tab.
TEST_F(IncomingTest, InvitationYesEntersUnlessTheRoomIsOpen) {
    Enter("#t");
    answerMessage = [](CPrompt&) { return int(IDYES); };
    peer.send(":bob!bob@127.0.0.1 INVITE alice :#new");
    ASSERT_TRUE(WaitFor([&] { return view->State().LastTab() == 3; }));
    EXPECT_EQ(view->Tabs()->TabText(3), "#new");
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "You have been invited to #new channel by bob.\nDo you wish to join?"}));
    const std::vector<std::string> pane = testsupport::PaneLines(view->ServerPane());
    EXPECT_NE(
        std::find(pane.begin(), pane.end(), "\tYou have been invited to #new channel by bob."),
        pane.end());
    messages.clear();
    view->Control()->InvitationReceived("#t", [] {
        CItemBag bag = CItemBag::Make();
        bag.SetItem("Nickname", CVariant::String("bob"));
        return bag;
    }());
    EXPECT_EQ(messages.back(), "Already in the room.  You may not enter a room twice");
    EXPECT_EQ(view->State().LastTab(), 3);
}

} // namespace
