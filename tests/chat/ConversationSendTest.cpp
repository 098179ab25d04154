// Sending from the input pane, away mode and the Language menu through the real view and control
// to a scripted peer: what goes on the wire, the own line, the room-text line and the checks.
#include "ConversationFixture.h"

#include "chat/AwayTextDlg.h"
#include "chat/SendMessages.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using testsupport::WaitFor;
using Lines_t = std::vector<std::string>;

// One Return-key variant: the modifiers held with Return, the single line the peer must receive,
// and the line expected in the room's history. In that line a tab separates the speaker part from
// the text.
struct KeyRow {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    std::string wire;
    std::string ownLine;
};

// The row as the test listing shows it.
void PrintTo(const KeyRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class SendKeys : public ConversationFixture, public ::testing::WithParamInterface<KeyRow> {};

// Bob is selected in every row so that Alt+Return has a whisper target; the Enter and Ctrl+Enter
// rows show that the selection does not redirect a plain send, which still goes to #t. After the
// wire line arrives, Settled must hold before the history is read, and the input must then be
// empty.
TEST_P(SendKeys, SendEchoAndEmptyTheInput) {
    const KeyRow& row = GetParam();
    CChatRoom& room = Enter("#t");
    room.memberList->SelectRow(room.memberList->FindRow("bob"));
    Type("hello");
    QTest::keyClick(view->Input(), Qt::Key_Return, row.modifiers);
    EXPECT_EQ(WaitSent(1), Lines_t{row.wire});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(testsupport::PaneLines(room.history), Lines_t{row.ownLine});
    EXPECT_TRUE(view->Input()->Text().empty());
}

// Ctrl+Return sends a CTCP ACTION framed by \x01 bytes. The literal is split right after \x01
// because "A" is a hex digit and would otherwise extend the escape; the same split recurs in the
// later tests.
INSTANTIATE_TEST_SUITE_P(
    Keys, SendKeys,
    ::testing::Values(KeyRow{"Enter", Qt::NoModifier, "PRIVMSG #t :hello", "<alice says>\thello"},
                      KeyRow{"CtrlEnterActs", Qt::ControlModifier,
                             "PRIVMSG #t :\x01"
                             "ACTION hello\x01",
                             "<alice>\thello"},
                      KeyRow{"AltEnterWhispers", Qt::AltModifier, "PRIVMSG bob :hello",
                             "<alice whispers to bob>\thello"}),
    [](const auto& info) { return std::string(info.param.name); });

using SendTest = ConversationFixture;

// ID_SEND with an empty input on the room tab sends nothing. After switching to tab 1, sending
// leaves the typed text in the input, no line reaches the peer and the room's history stays empty.
TEST_F(SendTest, NothingHappensOffARoomTabOrWithAnEmptyPane) {
    CChatRoom& room = Enter("#t");
    commands.Run(ID_SEND);
    view->SelectTab(1);
    Type("kept");
    commands.Run(ID_SEND);
    EXPECT_EQ(view->Input()->Text(), "kept");
    EXPECT_TRUE(WaitSent(0).empty());
    EXPECT_TRUE(testsupport::PaneLines(room.history).empty());
}

// ID_THINK sends the input as an ACTION wrapped in ". o O ( ... )", while the own line shows only
// the bare text under "thinks".
TEST_F(SendTest, ThinkGoesOutAsAThought) {
    CChatRoom& room = Enter("#t");
    Type("hmm");
    commands.Run(ID_THINK);
    EXPECT_EQ(WaitSent(1), Lines_t{"PRIVMSG #t :\x01"
                                   "ACTION thinks . o O ( hmm )\x01"});
    EXPECT_EQ(testsupport::PaneLines(room.history), Lines_t{"<alice thinks>\thmm"});
}

// One whisper case: the nicknames selected in this order, the prompter texts expected, the lines
// the peer must receive and the own lines expected in the history.
struct WhisperRow {
    const char* name;
    std::vector<std::string> selected;
    Lines_t messages;
    Lines_t wire;
    Lines_t ownLines;
};

// The row as the test listing shows it.
void PrintTo(const WhisperRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class WhisperChecks : public ConversationFixture,
                      public ::testing::WithParamInterface<WhisperRow> {};

// Each listed nickname is selected in turn before ID_WHISPER. A refusal shows up as one prompter
// text, with nothing on the wire (WaitSent(0)) and no own line.
TEST_P(WhisperChecks, TargetsAndRefusals) {
    const WhisperRow& row = GetParam();
    CChatRoom& room = Enter("#t");
    for (const std::string& nickname : row.selected)
        room.memberList->SelectRow(room.memberList->FindRow(nickname));
    Type("psst");
    commands.Run(ID_WHISPER);
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(WaitSent(row.wire.size()), row.wire);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(testsupport::PaneLines(room.history), row.ownLines);
    // Refused or not, the typed text is gone.
    EXPECT_TRUE(view->Input()->Text().empty());
}

// With carol and then bob selected, one PRIVMSG goes to each, bob's first, yet only one own line
// is written, naming bob.
INSTANTIATE_TEST_SUITE_P(
    Selections, WhisperChecks,
    ::testing::Values(
        WhisperRow{"NobodySelected", {}, {"You need to select a member to whisper"}, {}, {}},
        WhisperRow{"Yourself", {"alice"}, {"You cannot select yourself."}, {}, {}},
        WhisperRow{
            "OneMember", {"bob"}, {}, {"PRIVMSG bob :psst"}, {"<alice whispers to bob>\tpsst"}},
        WhisperRow{"TwoMembersOneWhisperEchoNamesTheUpper",
                   {"carol", "bob"},
                   {},
                   {"PRIVMSG bob :psst", "PRIVMSG carol :psst"},
                   {"<alice whispers to bob>\tpsst"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Choosing French as the input language also moves the read language to French, and German is the
// room language. The wire carries the fake translator's marks around the text. With room text
// shown, the history gets the own line and the room text in parentheses.
TEST_F(SendTest, TranslatedSendWithOwnLineAndRoomText) {
    CChatRoom& room = Enter("#t");
    commands.Run(kInputLanguageCommands[LanguageFrench]);
    commands.Run(kRoomLanguageCommands[LanguageGerman]);
    EXPECT_EQ(room.readLanguage, LanguageFrench);
    Type("salut");
    commands.Run(ID_SEND);
    EXPECT_EQ(WaitSent(1), Lines_t{"PRIVMSG #t :{6}{3}salut"});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (Lines_t{"<alice says>\t{2}{3}salut", "\t({6}{3}salut)"}));
    // Every recorded translator call must come from a thread other than the test's own, which is
    // the window's thread.
    for (const auto& call : translator.Calls())
        EXPECT_NE(call.thread, std::this_thread::get_id())
            << "a translation on the window's thread";
}

// The pasted text is translated in a single step holding all three lines, yet it goes out as three
// PRIVMSG lines, only the first bearing the translator's mark. The echo is one speaker line
// followed by bare continuation lines, and with showRoomText off no room-text line is added.
TEST_F(SendTest, APastedThreeLineTextIsOneTranslationOneEchoThreeMessages) {
    CChatRoom& room = Enter("#t");
    room.roomLanguage = LanguageSpanish;
    room.inputLanguage = LanguageEnglish;
    room.showRoomText = false;
    Type("one\ntwo\nthree");
    commands.Run(ID_SEND);
    EXPECT_EQ(WaitSent(3), (Lines_t{"PRIVMSG #t :{0}one", "PRIVMSG #t :two", "PRIVMSG #t :three"}));
    EXPECT_EQ(translator.Steps(), Lines_t{"0:one\ntwo\nthree"});
    EXPECT_EQ(testsupport::PaneLines(room.history), (Lines_t{"<alice says>\tone", "two", "three"}));
}

// The Whisper In item is found by its offset from ID_WHISPER_IN_FIRST, counted from English. It
// translates this one whisper into Italian and leaves roomLanguage Spanish; with inputLanguage
// None the same item sends the text untranslated.
TEST_F(SendTest, WhisperInUsesTheChosenLanguageOnceAndPutsTheRoomLanguageBack) {
    CChatRoom& room = Enter("#t");
    room.roomLanguage = LanguageSpanish;
    room.inputLanguage = LanguageEnglish;
    room.memberList->SelectRow(room.memberList->FindRow("bob"));
    Type("hello");
    commands.Run(ID_WHISPER_IN_FIRST + LanguageItalian - LanguageEnglish);
    EXPECT_EQ(WaitSent(1), Lines_t{"PRIVMSG bob :{4}hello"});
    EXPECT_EQ(room.roomLanguage, LanguageSpanish);
    room.inputLanguage = LanguageNone;
    Type("ciao");
    commands.Run(ID_WHISPER_IN_FIRST + LanguageItalian - LanguageEnglish);
    EXPECT_EQ(WaitSent(1), Lines_t{"PRIVMSG bob :ciao"});
}

// Setting the input language checks the same read language, but the read language can then be
// changed alone without touching the input language. ID_VIEW_ROOM_TEXT flips showRoomText.
TEST_F(SendTest, LanguageMenuRules) {
    CChatRoom& room = Enter("#t");
    commands.Run(kInputLanguageCommands[LanguageFrench]);
    EXPECT_TRUE(commands.Query(kReadLanguageCommands[LanguageFrench]).checked.value_or(false));
    commands.Run(kReadLanguageCommands[LanguageEnglish]);
    EXPECT_EQ(room.inputLanguage, LanguageFrench);
    EXPECT_EQ(room.readLanguage, LanguageEnglish);
    const bool shown = room.showRoomText;
    commands.Run(ID_VIEW_ROOM_TEXT);
    EXPECT_EQ(room.showRoomText, !shown);
    // A language from the server locks the Room Text Is items until it names none of the six.
    emit view->Chat().RoomTabs().RoomEntered(room.tabIndex, "spanish");
    EXPECT_EQ(room.roomLanguage, LanguageSpanish);
    EXPECT_FALSE(commands.Query(kRoomLanguageCommands[LanguageNone]).enabled);
    commands.Run(kRoomLanguageCommands[LanguageNone]);
    EXPECT_EQ(room.roomLanguage, LanguageSpanish);
    emit view->Chat().RoomTabs().RoomEntered(room.tabIndex, "Klingon");
    EXPECT_EQ(room.roomLanguage, LanguageNone);
    EXPECT_TRUE(commands.Query(kRoomLanguageCommands[LanguageGerman]).enabled);
    commands.Run(kRoomLanguageCommands[LanguageGerman]);
    EXPECT_EQ(room.roomLanguage, LanguageGerman);
    // A server without the property leaves the language as the user set it.
    emit view->Chat().RoomTabs().RoomEntered(room.tabIndex, "");
    EXPECT_EQ(room.roomLanguage, LanguageGerman);
    // The menu reflects the selected tab's room, so with tab 1 selected French is no longer
    // checked.
    view->SelectTab(1);
    EXPECT_FALSE(commands.Query(kInputLanguageCommands[LanguageFrench]).checked.value_or(false));
}

// Away mode: the dialog, the notices to every open room and the control's away state.
class AwayTest : public ConversationFixture {
protected:
    // The text the scripted answer puts in the away dialog; an empty text stands for Cancel.
    std::string awayText = "Gone Fishing";
    int dialogs = 0;
    void SetUp() override {
        ConversationFixture::SetUp();
        // Any other dialog is rejected. Each away dialog is counted and must open showing kPreset
        // before its text is replaced and the dialog accepted.
        answerDialog = [this](QDialog& dialog) {
            auto* away = qobject_cast<CAwayTextDlg*>(&dialog);
            if (!away)
                return int(QDialog::Rejected);
            ++dialogs;
            EXPECT_EQ(away->AwayText(), CAwayTextDlg::kPreset);
            if (awayText.empty())
                return int(QDialog::Rejected);
            away->SetAwayText(awayText);
            return int(QDialog::Accepted);
        };
    }
};

// Going away opens the dialog once, sends a CTCP AWAY notice to each open room and then the
// server's AWAY command. #b, with French input and a Spanish room, gets the translated text, and
// its history adds the room text in parentheses.
TEST_F(AwayTest, AwayAndBackInTwoRooms) {
    CChatRoom& first = Enter("#a");
    CChatRoom& second = Enter("#b");
    second.inputLanguage = LanguageFrench;
    second.readLanguage = LanguageFrench;
    second.roomLanguage = LanguageSpanish;
    awayText = "Parti";
    commands.Run(ID_MEMBER_AWAY);
    EXPECT_TRUE(view->State().AwayMode());
    EXPECT_TRUE(commands.Query(ID_MEMBER_AWAY).checked.value_or(false));
    EXPECT_EQ(WaitSent(3), (Lines_t{"NOTICE #a :\x01"
                                    "AWAY : Parti\x01",
                                    "NOTICE #b :\x01"
                                    "AWAY : {0}{3}Parti\x01",
                                    "AWAY :Parti"}));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(testsupport::PaneLines(first.history), Lines_t{"<alice notifies>\tAWAY : Parti"});
    EXPECT_EQ(testsupport::PaneLines(second.history),
              (Lines_t{"<alice notifies>\tAWAY : {2}{3}Parti", "\t(AWAY : {0}{3}Parti)"}));
    commands.Run(ID_MEMBER_AWAY);
    EXPECT_FALSE(view->State().AwayMode());
    EXPECT_EQ(WaitSent(3), (Lines_t{"NOTICE #a :\x01"
                                    "AWAY\x01",
                                    "NOTICE #b :\x01"
                                    "AWAY\x01",
                                    "AWAY"}));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(testsupport::PaneLines(first.history).back(), "<alice notifies>\tI'm back!");
    EXPECT_EQ(testsupport::PaneLines(second.history).back(), "\t(I'm back!)");
    EXPECT_EQ(dialogs, 1);
}

// With awayText cleared the dialog is cancelled: away mode stays off, the item stays unchecked and
// nothing is sent. With no room open, going away sends only "AWAY :Lunch" and coming back only
// "AWAY". The dialog opens twice, once for the cancel and once for Lunch.
TEST_F(AwayTest, CancelSendsNothingAndBackWithoutRoomsStillTellsTheServer) {
    awayText.clear();
    commands.Run(ID_MEMBER_AWAY);
    EXPECT_FALSE(view->State().AwayMode());
    EXPECT_FALSE(commands.Query(ID_MEMBER_AWAY).checked.value_or(false));
    EXPECT_TRUE(WaitSent(0).empty());
    awayText = "Lunch";
    commands.Run(ID_MEMBER_AWAY);
    EXPECT_EQ(WaitSent(1), Lines_t{"AWAY :Lunch"});
    commands.Run(ID_MEMBER_AWAY);
    EXPECT_EQ(WaitSent(1), Lines_t{"AWAY"});
    EXPECT_EQ(dialogs, 2);
}

// The dialog opens with its preset text and OK enabled. Clearing the text disables OK, and typing
// one character enables it again.
TEST(AwayTextDlg, OkNeedsText) {
    CAwayTextDlg dialog;
    EXPECT_EQ(dialog.TextEdit()->text(), "Gone Fishing");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.TextEdit()->clear();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.TextEdit(), "x");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

} // namespace
