// Room > Properties through the real view, its real control and the real sheet widgets, against
// a scripted IRC or IRCX peer: what the sheet shows, and exactly which lines OK sends and in
// which order.
#include "RoomPropertyChangePrinter.h"
#include "RoomPropsFixture.h"
#include "support/QtPrinters.h"

#include "chat/LimitEdit.h"
#include "chat/RoomPropConnect.h"
#include "chat/RoomPropInfo.h"
#include "chattypes/ChatModes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <ostream>

namespace {

using Lines = QList<QByteArray>;
using Work = std::function<void(CRoomPropSheet&)>;

// Info and Connect shorten access to the sheet's pages. Connect assumes an IRCX sheet, whose
// ConnectPage exists.
CRoomPropInfo& Info(CRoomPropSheet& sheet) {
    return sheet.InfoPage();
}

CRoomPropConnect& Connect(CRoomPropSheet& sheet) {
    return *sheet.ConnectPage();
}

// Clicks 4 pixels in from the left at mid height, on the indicator, so the box toggles as a user's
// click does.
void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// Selects all, deletes and types, so the edit sees the keystrokes a user makes instead of a
// programmatic setText.
void TypeOver(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The limit widget holds its own line edit; typing goes there.
void TypeLimit(CRoomPropSheet& sheet, const QString& text) {
    TypeOver(Info(sheet).LimitEdit()->findChild<QLineEdit*>(), text);
}

// Long and Text build the expected changes in the form Changes returns.
RoomPropertyChange Long(const char* name, std::int32_t value) {
    return {name, CVariant::Long(value)};
}

RoomPropertyChange Text(const char* name, const char* value) {
    return {name, CVariant::String(value)};
}

// ---- the IRC page: what OK sends --------------------------------------------------------

struct SheetCase {
    const char* name;
    QByteArray modes; // the room's modes as the server lists them on entering
    // Acts on the shown sheet before OK or Cancel.
    Work work;
    // When false, the sheet is rejected, as Cancel does.
    bool ok;
    // Expected result of Changes at OK, in order.
    std::vector<RoomPropertyChange> calls;
    // Expected lines on the wire, in order.
    Lines lines;
};

void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

// Opening modes "+pnt" and "+nt" give the starting boxes. Private shows in the line "-p+s" being
// replaced by Secret.
const SheetCase kIrcCases[] = {
    {"Untouched", "+nt", [](CRoomPropSheet&) {}, true, {}, {}},
    {"SecretReplacesPrivate",
     "+pnt",
     [](CRoomPropSheet& s) { Click(Info(s).ModeBox(RoomMode::Secret)); },
     true,
     {Long("Modes", RoomMode::Secret | RoomMode::TopicByHostOnly)},
     {"MODE #r -p+s"}},
    {"LimitSet",
     "+nt",
     [](CRoomPropSheet& s) {
         // Checks the limit box, then types 25 into its edit.
         Click(Info(s).LimitBox());
         TypeLimit(s, "25");
     },
     true,
     {Long("MaxMemberCount", 25)},
     {"MODE #r +l 25"}},
    {"LimitBoxUncheckedAgain",
     "+ntl 30",
     [](CRoomPropSheet& s) {
         // With limit 30 the box still opens unchecked. Checking and unchecking it counts as a
         // change, and the resulting 0 goes out as "MODE #r -l".
         Click(Info(s).LimitBox());
         Click(Info(s).LimitBox());
     },
     true,
     {Long("MaxMemberCount", 0)},
     {"MODE #r -l"}},
    {"KeywordTypedThenUnchecked",
     "+nt",
     [](CRoomPropSheet& s) {
         // With the keyword box unchecked again, no keyword is reported. The Modes change still
         // carries the unchanged value, and no line is sent for it.
         Click(Info(s).KeywordBox());
         QTest::keyClicks(Info(s).KeywordEdit(), "sesame");
         Click(Info(s).KeywordBox());
     },
     true,
     {Long("Modes", RoomMode::TopicByHostOnly)},
     {}},
    {"KeywordSet",
     "+nt",
     [](CRoomPropSheet& s) {
         // Checks the keyword box, then types "sesame" into its edit.
         Click(Info(s).KeywordBox());
         QTest::keyClicks(Info(s).KeywordEdit(), "sesame");
     },
     true,
     {Long("Modes", RoomMode::TopicByHostOnly), Text("Keyword", "sesame")},
     {"MODE #r +k sesame"}},
    {"TopicEdited",
     "+nt",
     [](CRoomPropSheet& s) { TypeOver(Info(s).TopicEdit(), "New topic here"); },
     true,
     {Text("Topic", "New topic here")},
     {"TOPIC #r :New topic here"}},
    {"HiddenIsNeverSentToAnIrcServer",
     "+nt",
     [](CRoomPropSheet& s) { Click(Info(s).ModeBox(RoomMode::Hidden)); },
     true,
     {Long("Modes", RoomMode::Hidden | RoomMode::TopicByHostOnly)},
     {}},
    {"EverythingInOrder",
     "+nt",
     [](CRoomPropSheet& s) {
         // Edited in the opposite order to the one they are sent in.
         Click(Info(s).LimitBox());
         // Whatever the edit order, lines go modes, topic, keyword, limit. Unchecking
         // TopicByHostOnly and checking Moderated and InviteOnly makes "-t+mi".
         TypeLimit(s, "12");
         Click(Info(s).KeywordBox());
         QTest::keyClicks(Info(s).KeywordEdit(), "k1");
         TypeOver(Info(s).TopicEdit(), "x");
         Click(Info(s).ModeBox(RoomMode::InviteOnly));
         Click(Info(s).ModeBox(RoomMode::Moderated));
         Click(Info(s).ModeBox(RoomMode::TopicByHostOnly));
     },
     true,
     {Long("Modes", RoomMode::Moderated | RoomMode::InviteOnly), Text("Topic", "x"),
      Text("Keyword", "k1"), Long("MaxMemberCount", 12)},
     {"MODE #r -t+mi", "TOPIC #r :x", "MODE #r +k k1", "MODE #r +l 12"}},
    {"CancelSendsNothing",
     "+nt",
     [](CRoomPropSheet& s) {
         // These edits are made and then cancelled.
         TypeOver(Info(s).TopicEdit(), "x");
         Click(Info(s).ModeBox(RoomMode::Moderated));
     },
     false,
     {},
     {}},
};

class IrcSheet : public RoomPropsFixture, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(IrcSheet, OkSendsExactlyTheChangedProperties) {
    const SheetCase& c = GetParam();
    // The mode list the scripted server answers with when the room is entered.
    modeReply = c.modes;
    LogOn();
    CChatRoom& room = Enter();
    // Taken before the sheet opens, so the change list is computed against the modes the sheet was
    // filled from.
    const std::int32_t modesAtOpen = room.roomModes;
    std::vector<RoomPropertyChange> calls;
    // Called when the command shows the sheet. Its return value is the prompt's result;
    // kUseDialogResult passes on whatever accept left on the sheet.
    workSheet = [&](CRoomPropSheet& sheet) {
        EXPECT_EQ(sheet.ConnectPage(), nullptr) << "an IRC server gets the IRC page only";
        EXPECT_EQ(sheet.Pages()->count(), 1);
        c.work(sheet);
        if (!c.ok)
            return int(QDialog::Rejected);
        // Read before accept, so calls holds exactly what OK is about to send.
        calls = sheet.Changes(modesAtOpen);
        sheet.accept();
        return CPrompter::kUseDialogResult;
    };
    // RunPropertiesCommand returns the lines the peer received.
    EXPECT_EQ(RunPropertiesCommand(), c.lines);
    EXPECT_EQ(sheetsShown, 1);
    EXPECT_EQ(calls, c.calls);
    EXPECT_TRUE(messages.empty());
    // The record waits for the server's reports.
    EXPECT_EQ(room.roomModes, modesAtOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, IrcSheet, ::testing::ValuesIn(kIrcCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the sheet as it opens ----------------------------------------------------------------

class RoomPropsSheet : public RoomPropsFixture {};

TEST_F(RoomPropsSheet, OpensOverTheCurrentRoomFilledFromItsRecord) {
    // The reply sets Secret, Moderated, InviteOnly, TopicByHostOnly and limit 42. The sheet must
    // show the limit but leave its box unchecked.
    modeReply = "+ismntl 42";
    LogOn();
    Enter("#one");
    CChatRoom& room = Enter("#two");
    // The topic goes to "#two", the room entered last, which is the one the sheet opens over.
    Deliver({":bob!b@h TOPIC #two :A topic"});
    workSheet = [&](CRoomPropSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "IRC/IRCX Room properties");
        EXPECT_EQ(sheet.Pages()->tabText(0), "IRC - Room Properties");
        CRoomPropInfo& info = Info(sheet);
        EXPECT_EQ(info.TopicEdit()->text(), "A topic");
        EXPECT_EQ(info.LimitEdit()->Limit(), 42);
        EXPECT_FALSE(info.LimitBox()->isChecked());
        EXPECT_FALSE(info.LimitEdit()->isEnabled());
        EXPECT_FALSE(info.KeywordBox()->isChecked());
        EXPECT_FALSE(info.KeywordEdit()->isEnabled());
        EXPECT_TRUE(info.KeywordEdit()->text().isEmpty());
        // The keyword edit hides what is typed.
        EXPECT_EQ(info.KeywordEdit()->echoMode(), QLineEdit::Password);
        for (const std::int32_t bit : {RoomMode::Secret, RoomMode::Moderated, RoomMode::InviteOnly,
                                       RoomMode::TopicByHostOnly})
            EXPECT_TRUE(info.ModeBox(bit)->isChecked()) << bit;
        for (const std::int32_t bit : {RoomMode::Private, RoomMode::Hidden})
            EXPECT_FALSE(info.ModeBox(bit)->isChecked()) << bit;
        EXPECT_FALSE(info.modesChanged || info.topicChanged || info.keywordChanged ||
                     info.limitChanged);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(RunPropertiesCommand(), Lines{});
    EXPECT_EQ(sheetsShown, 1);
    EXPECT_EQ(room.maxMemberCount, 42);
}

TEST_F(RoomPropsSheet, OnlyAHostCanOpenIt) {
    // alice, the user, is a plain member, and bob holds host rights.
    names = "alice @bob";
    LogOn();
    CChatRoom& room = Enter("#r", 2);
    EXPECT_EQ(room.ownHostRight, 0);
    EXPECT_FALSE(commands.Query(ID_ROOM_PROPERTIES).enabled);
    // Without host rights the command is disabled, and running it shows nothing.
    EXPECT_FALSE(commands.Run(ID_ROOM_PROPERTIES));
    // Once bob ops alice, the command enables and opens the sheet.
    Deliver({":bob!b@h MODE #r +o alice"});
    EXPECT_TRUE(commands.Query(ID_ROOM_PROPERTIES).enabled);
    EXPECT_TRUE(commands.Run(ID_ROOM_PROPERTIES));
    EXPECT_EQ(sheetsShown, 1);
}

// Events go on while the sheet is open: for a room that is gone by OK nothing is sent and no
// record is touched.
TEST_F(RoomPropsSheet, RoomLostWhileTheSheetIsOpen) {
    ircx = true;
    LogOn();
    Enter();
    workSheet = [&](CRoomPropSheet& sheet) {
        TypeOver(Info(sheet).TopicEdit(), "too late");
        QTest::keyClick(Connect(sheet).LanguageList(), Qt::Key_End);
        // The kick arrives while the sheet is open. Waiting for the tab count to drop to one shows
        // the room is gone before OK.
        peer.send(":bob!b@h KICK #r alice :out");
        EXPECT_TRUE(testsupport::WaitFor([this] { return view->State().LastTab() == 1; }));
        sheet.accept();
        return CPrompter::kUseDialogResult;
    };
    EXPECT_EQ(RunPropertiesCommand(), Lines{});
    EXPECT_EQ(sheetsShown, 1);
    // After the kick's own box, the user hears once that the changes could not go.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.back(), "The room object was removed.");
}

// A limit that is no whole number keeps the sheet open with the standard message; the user
// mends it and OK goes through.
TEST_F(RoomPropsSheet, LimitThatIsNoWholeNumberKeepsTheSheetOpen) {
    LogOn();
    Enter();
    struct Row {
        const char* typed;
        bool valid;
    };
    const Row rows[] = {{"abc", false}, {"", false},           {"-3", false},
                        {"1.5", false}, {"2147483648", false}, {"99999999999", false},
                        {" 7 ", true},  {"0", true},           {"2147483647", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        messages.clear();
        workSheet = [&](CRoomPropSheet& sheet) {
            Click(Info(sheet).LimitBox());
            TypeLimit(sheet, row.typed);
            // For an invalid limit, accept leaves the result Rejected and raises one prompt.
            // Typing 9 and accepting again then goes through.
            sheet.accept();
            if (!row.valid) {
                EXPECT_EQ(sheet.result(), QDialog::Rejected) << "the sheet stays open";
                EXPECT_EQ(messages, std::vector<std::string>{"Please enter a positive integer."});
                TypeLimit(sheet, "9");
                sheet.accept();
            }
            return CPrompter::kUseDialogResult;
        };
        const Lines sent = RunPropertiesCommand();
        const QByteArray limit = QByteArray(row.typed).trimmed();
        // A mended row sends "+l 9", a typed 0 removes the limit with "-l", and any other valid
        // entry is sent trimmed.
        const Lines expected{!row.valid     ? "MODE #r +l 9"
                             : limit == "0" ? "MODE #r -l"
                                            : "MODE #r +l " + limit};
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(messages.size(), row.valid ? 0u : 1u);
        // Let the limit come back so the next row starts from a room the server agrees on.
        Deliver({":alice!a@h MODE #r -l"});
    }
}

// ---- the IRCX page -------------------------------------------------------------------------

struct IrcxCase {
    const char* name;
    Work work;
    Lines lines;
    // Expected room language index after OK.
    std::int32_t roomLanguage;
    // Expected value of the room's languageFromServer after OK.
    std::uint8_t languageFromServer;
};

void PrintTo(const IrcxCase& c, std::ostream* os) {
    *os << c.name;
}

// With the keys, as a user picks from the list.
void ChooseLanguage(CRoomPropSheet& sheet, int index) {
    QComboBox* list = Connect(sheet).LanguageList();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), index);
}

// In the list, "<None>" is index 0, French 2, German 3 and Spanish 6. Choosing "<None>" sends an
// empty LANGUAGE and clears languageFromServer. The owner key goes before the host key. A topic on
// the IRC page goes out before every PROP line.
const IrcxCase kIrcxCases[] = {
    {"Untouched", [](CRoomPropSheet&) {}, {}, 2, 1},
    {"JoinMessage",
     [](CRoomPropSheet& s) { TypeOver(Connect(s).JoinEdit(), "Welcome all"); },
     {"PROP #r ONJOIN :Welcome all"},
     2,
     1},
    {"PartingMessage",
     [](CRoomPropSheet& s) { TypeOver(Connect(s).PartingEdit(), "See you"); },
     {"PROP #r ONPART :See you"},
     2,
     1},
    {"Keys",
     [](CRoomPropSheet& s) {
         QTest::keyClicks(Connect(s).HostKeyEdit(), "hostpw");
         QTest::keyClicks(Connect(s).OwnerKeyEdit(), "ownerpw");
     },
     {"PROP #r OWNERKEY :ownerpw", "PROP #r HOSTKEY :hostpw"},
     2,
     1},
    {"LanguageSpanish",
     [](CRoomPropSheet& s) { ChooseLanguage(s, 6); },
     {"PROP #r LANGUAGE :Spanish"},
     6,
     1},
    {"LanguageNone", [](CRoomPropSheet& s) { ChooseLanguage(s, 0); }, {"PROP #r LANGUAGE :"}, 0, 0},
    {"BothPagesInOrder",
     [](CRoomPropSheet& s) {
         ChooseLanguage(s, 3);
         QTest::keyClicks(Connect(s).HostKeyEdit(), "h");
         TypeOver(Connect(s).PartingEdit(), "bye");
         TypeOver(Connect(s).JoinEdit(), "hi");
         TypeOver(Info(s).TopicEdit(), "t");
     },
     {"TOPIC #r :t", "PROP #r ONJOIN :hi", "PROP #r ONPART :bye", "PROP #r HOSTKEY :h",
      "PROP #r LANGUAGE :German"},
     3,
     1},
};

class IrcxSheet : public RoomPropsFixture, public ::testing::WithParamInterface<IrcxCase> {};

TEST_P(IrcxSheet, OkSendsTheChangedIrcxProperties) {
    const IrcxCase& c = GetParam();
    ircx = true;
    // What the scripted IRCX server reports for the room on entering.
    ircxProperties = {"LANGUAGE :French", "ONJOIN :Hello", "ONPART :Bye"};
    LogOn();
    CChatRoom& room = Enter();
    // Entering must log the room's modes exactly once.
    EXPECT_EQ(room.history->toPlainText().count("sets room mode"), 1)
        << room.history->toPlainText().toStdString();
    // The reported French is index 2 and marks the language as coming from the server.
    ASSERT_EQ(room.roomLanguage, 2);
    ASSERT_EQ(room.languageFromServer, 1);
    workSheet = [&](CRoomPropSheet& sheet) {
        EXPECT_EQ(sheet.Pages()->count(), 2);
        EXPECT_EQ(sheet.Pages()->tabText(1), "IRCX - Room Properties");
        CRoomPropConnect& page = Connect(sheet);
        EXPECT_EQ(page.JoinEdit()->text(), "Hello");
        EXPECT_EQ(page.PartingEdit()->text(), "Bye");
        EXPECT_EQ(page.LanguageList()->currentText(), "French");
        EXPECT_EQ(page.LanguageList()->count(), 7);
        EXPECT_EQ(page.LanguageList()->itemText(0), "<None>");
        EXPECT_TRUE(page.HostKeyEdit()->text().isEmpty());
        EXPECT_TRUE(page.OwnerKeyEdit()->text().isEmpty());
        c.work(sheet);
        sheet.accept();
        return CPrompter::kUseDialogResult;
    };
    EXPECT_EQ(RunPropertiesCommand(), c.lines);
    EXPECT_EQ(room.roomLanguage, c.roomLanguage);
    EXPECT_EQ(room.languageFromServer, c.languageFromServer);
    // The Room Text Is items are free again exactly when the room has no server language.
    EXPECT_EQ(commands.Query(kRoomLanguageCommands[1]).enabled, c.languageFromServer == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, IrcxSheet, ::testing::ValuesIn(kIrcxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A room that keeps no join or parting message (or refuses to show them) opens with them empty.
TEST_F(RoomPropsSheet, IrcxRoomWithoutGreetingsOpensEmpty) {
    // No properties are scripted, so the server reports no greetings and no language.
    ircx = true;
    LogOn();
    CChatRoom& room = Enter();
    EXPECT_EQ(room.languageFromServer, 0);
    workSheet = [&](CRoomPropSheet& sheet) {
        EXPECT_TRUE(Connect(sheet).JoinEdit()->text().isEmpty());
        EXPECT_TRUE(Connect(sheet).PartingEdit()->text().isEmpty());
        // Index 0 is "<None>".
        EXPECT_EQ(Connect(sheet).LanguageList()->currentIndex(), 0);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(RunPropertiesCommand(), Lines{});
    EXPECT_EQ(sheetsShown, 1);
}

} // namespace
