// Nickname completion, the find bar, highlighted lines and links in the conversation, through
// the real view and its widgets (offscreen) with the real control logged on to a scripted peer.
#include "ConversationFixture.h"

#include "app/FindBar.h"
#include "chat/Highlighter.h"
#include "chat/PrefHighlights.h"
#include "chat/PreferenceSheet.h"
#include "resources/ResourceIds.h"
#include "settings/Registry.h"
#include "translation/Languages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

namespace {

using testsupport::WaitFor;
using Lines_t = std::vector<std::string>;

class ConversationAids : public ConversationFixture {
protected:
    void SetUp() override {
        ConversationFixture::SetUp();
        view->SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
    }

    // A line from another member, waited for until the room shows it.
    void Said(CChatRoom& room, const std::string& sender, const std::string& text) {
        const int before = room.history->TextLength();
        peer.send(QByteArray::fromStdString(":" + sender + "!u@h PRIVMSG " + room.roomName + " :" +
                                            text));
        ASSERT_TRUE(WaitFor([&] { return room.history->TextLength() > before && Settled(); }));
    }

    void Tab() { QTest::keyClick(view->Input(), Qt::Key_Tab); }

    std::string Input() const { return view->Input()->Text(); }

    // The background of the pane at the start of its line holding text.
    static QColor BackgroundOfLine(const CHistory* pane, const QString& text) {
        const int at = pane->toPlainText().indexOf(text);
        if (at < 0)
            return {};
        QTextCursor cursor(pane->document());
        cursor.setPosition(at + 1);
        return cursor.charFormat().background().color();
    }

    // Clicks the pane at a position of its text.
    static void ClickAt(CHistory* pane, int position) {
        QTextCursor cursor(pane->document());
        cursor.setPosition(position);
        const QPoint point = pane->cursorRect(cursor).center() + QPoint(2, 0);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    std::vector<std::string> opened;
};

TEST_F(ConversationAids, TabCompletesRecentSpeakersFirstAndCycles) {
    names["#t"] = "@alice bob +bobby carol Dave";
    CChatRoom& room = Enter("#t", 5);
    Said(room, "bob", "hi");
    Said(room, "bobby", "yo");
    view->Input()->setFocus();
    const struct {
        std::string typed;
        Lines_t afterTabs;
    } rows[] = {
        // bobby spoke last; each Tab offers the next and comes round again.
        {"bo", {"bobby: ", "bob: ", "bobby: "}},
        // Case is ignored and the member's own spelling used; inside a line a space follows.
        {"hey d", {"hey Dave "}},
        // The user himself is never offered; a word that names nobody stays as typed.
        {"al", {"al"}},
    };
    for (const auto& row : rows) {
        Type(row.typed);
        view->Input()->moveCursor(QTextCursor::End);
        for (const std::string& expected : row.afterTabs) {
            Tab();
            EXPECT_EQ(Input(), expected) << row.typed;
        }
    }
    // Typing after a completion starts a new one.
    Type("bo");
    view->Input()->moveCursor(QTextCursor::End);
    Tab();
    QTest::keyClicks(view->Input(), "x b");
    Tab();
    EXPECT_EQ(Input(), "bobby: x bobby ");
    // With no word before the caret a Tab stays a tab, as before.
    Type("");
    Tab();
    EXPECT_EQ(Input(), "\t");
}

struct HighlightRow {
    const char* name;
    std::string sender;
    std::string text;
    bool highlighted;
};

void PrintTo(const HighlightRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class HighlightLines : public ConversationAids,
                       public ::testing::WithParamInterface<HighlightRow> {};

TEST_P(HighlightLines, StyleTabMarkAndAttention) {
    const HighlightRow& row = GetParam();
    view->Chat().Highlighter().SetWordsText("rust, c++");
    std::vector<CAttention> attentions;
    view->Chat().Alert().SetAttentionSink(
        [&](const CAttention& attention) { attentions.push_back(attention); });
    CChatRoom& room = Enter("#t");
    // Translated from German for reading: the original is in the room-text line.
    room.roomLanguage = LanguageGerman;
    room.readLanguage = LanguageFrench;
    room.showRoomText = true;
    view->SelectTab(1);
    Said(room, row.sender, row.text);
    const QColor highlight = CHighlighter::Format().background().color();
    const QString original = QString::fromStdString(row.text);
    EXPECT_EQ(BackgroundOfLine(room.history, original) == highlight, row.highlighted);
    EXPECT_EQ(view->Tabs()->TabImage(2), row.highlighted ? 3 : 2);
    EXPECT_EQ(!attentions.empty(), row.highlighted);
    // The mark stays on its line.
    Said(room, "carol", "plain after");
    EXPECT_NE(BackgroundOfLine(room.history, "plain after"), highlight);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HighlightLines,
    ::testing::Values(HighlightRow{"NamesTheUser", "bob", "hello ALICE, there?", true},
                      HighlightRow{"NicknameInsideAWord", "bob", "malice aforethought", false},
                      HighlightRow{"HighlightWord", "bob", "I like Rust.", true},
                      HighlightRow{"HighlightWordInsideAWord", "bob", "trusty tools", false},
                      HighlightRow{"WordEndingInPunctuation", "bob", "c++ rocks", true},
                      HighlightRow{"PlainLine", "bob", "good morning", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversationAids, HighlightWordsAreEditedInPreferencesAndKeptOutsideTheStoredForm) {
    const QByteArray storedBefore = settings.StoredForm();
    answerDialog = [](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPreferenceSheet&>(dialog);
        CPrefHighlights* page = sheet.HighlightsPage();
        EXPECT_NE(page, nullptr);
        if (!page)
            return int(QDialog::Rejected);
        sheet.Pages()->setCurrentWidget(page);
        page->WordsEdit()->setText("deploy,  Release deploy");
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
        sheet.OkButton()->click();
        return sheet.result();
    };
    commands.Run(ID_EDIT_PREFERENCES);
    EXPECT_EQ(view->Chat().Highlighter().WordsText(), "deploy Release");
    std::string stored;
    EXPECT_TRUE(
        ReadStringValue(HKEY_CURRENT_USER, ApplicationKey(), CHighlighter::kSettingName, stored));
    EXPECT_EQ(stored, "deploy Release");
    EXPECT_EQ(settings.StoredForm(), storedBefore);
    // A new run reads them back.
    EXPECT_EQ(CHighlighter().WordsText(), "deploy Release");
}

TEST_F(ConversationAids, FindBarMarksEveryMatchAndSteps) {
    CChatRoom& room = Enter("#t");
    room.roomLanguage = LanguageGerman;
    room.readLanguage = LanguageFrench;
    room.showRoomText = true;
    Said(room, "bob", "Apple pie");
    Said(room, "carol", "no fruit");
    Said(room, "bob", "green apple");
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->Input()->setFocus();
    QTest::keyClick(view->Input(), Qt::Key_F, Qt::ControlModifier);
    CFindBar* bar = view->FindBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->Edit()->hasFocus());
    // The bar sits in a strip kept free above the text, never over a line.
    QWidget* text = room.history->viewport();
    const auto onView = [&](const QWidget* w) {
        return QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size());
    };
    EXPECT_FALSE(onView(bar).intersects(onView(text)));
    QTest::keyClicks(bar->Edit(), "apple");
    // Each line is there twice: translated ("{n}" marks a step) and as it came.
    EXPECT_EQ(bar->MatchCount(), 4);
    EXPECT_EQ(room.history->extraSelections().size(), 4);
    EXPECT_EQ(bar->CurrentMatch(), 3);
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    EXPECT_EQ(bar->CurrentMatch(), 0);
    QTest::keyClick(bar->Edit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar->CurrentMatch(), 3);
    EXPECT_EQ(bar->CurrentCursor().selectedText(), "apple");
    bar->CaseBox()->setChecked(true);
    EXPECT_EQ(bar->MatchCount(), 2);
    // New lines are searched as they come.
    Said(room, "carol", "an apple a day");
    EXPECT_TRUE(WaitFor([&] { return bar->MatchCount() == 4; }));
    // Another tab: the search follows to its pane.
    view->SelectTab(1);
    EXPECT_EQ(bar->MatchCount(), 0);
    EXPECT_TRUE(room.history->extraSelections().isEmpty());
    view->SelectTab(2);
    EXPECT_EQ(bar->MatchCount(), 4);
    QTest::keyClick(bar->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(room.history->extraSelections().isEmpty());
    EXPECT_EQ(text->geometry().top(), room.history->frameWidth()) << "the strip is given back";
}

TEST_F(ConversationAids, LinksOpenThroughTheDesktopAndIrcLinksEnterTheRoom) {
    CChatRoom& room = Enter("#t");
    view->show();
    Said(room, "bob",
         "<b>see</b> https://example.org/a_(b). or irc://127.0.0.1/other or irc://elsewhere/x");
    CHistory* pane = room.history;
    const QString text = pane->toPlainText();
    // Markup stays text.
    EXPECT_TRUE(text.contains("<b>see</b>"));
    const int web = int(text.indexOf("https://"));
    QTextCursor cursor(pane->document());
    cursor.setPosition(web + 3);
    EXPECT_EQ(cursor.charFormat().anchorHref(), "https://example.org/a_(b)");
    ClickAt(pane, web + 3);
    EXPECT_TRUE(WaitFor([&] { return !opened.empty(); }));
    // Plain text is no link.
    ClickAt(pane, int(text.indexOf("see")));

    ClickAt(pane, int(text.indexOf("irc://127")) + 3);
    EXPECT_TRUE(peer.waitForLine("JOIN #other"));
    view->SelectTab(room.tabIndex);
    ClickAt(pane, int(text.indexOf("irc://else")) + 3);
    EXPECT_TRUE(WaitFor([&] { return !messages.empty(); }));
    EXPECT_EQ(messages,
              Lines_t{"This link is to the server elsewhere. Log off first to follow it."});
    // Only the one click opened a page: lines that merely arrive open or fetch nothing.
    EXPECT_EQ(opened, Lines_t{"https://example.org/a_(b)"});
}

} // namespace
