// The room properties sheet as a window: the keys a user works it with, the texts it shows, and
// that every text fits at the default font. No server is involved.
#include "chat/RoomPropSheet.h"

#include "RoomPropertyChangePrinter.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"

#include "chat/LimitEdit.h"
#include "chat/Prompter.h"
#include "chat/RoomPropConnect.h"
#include "chat/RoomPropInfo.h"
#include "chattypes/ChatModes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Runs the sheets as bare windows with a scripted prompter; no view or connection is made.
class RoomPropSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every prompt is recorded and answered OK, so tests can check exactly which messages the
        // sheet raised.
        prompter.SetScript([this](CPrompt& prompt) {
            messages.push_back(prompt.text);
            return int(IDOK);
        });
    }

    // Shows a sheet as the command does, and makes it the active window so its keys work.
    std::unique_ptr<CRoomPropSheet> Show(bool ircx, std::int32_t modes = 0) {
        // The flag chooses whether the sheet also carries the IRCX page, which ConnectPage
        // returns.
        auto sheet = std::make_unique<CRoomPropSheet>(prompter, ircx);
        sheet->InfoPage().Load("A topic", 0, modes);
        if (ircx)
            sheet->ConnectPage()->Load("hi", "bye", 0);
        sheet->show();
        // Alt mnemonics only reach an active window. EXPECT is used instead of ASSERT because this
        // helper returns a value.
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }

    CPrompter prompter;
    std::vector<QString> messages;
};

// Collects group titles, labels and buttons page by page in findChildren order, so the expected
// list also fixes that order.
TEST_F(RoomPropSheetTest, TextsAreTheSheetsOwn) {
    auto sheet = Show(true);
    std::vector<QString> texts;
    for (QWidget* page :
         {static_cast<QWidget*>(&sheet->InfoPage()), static_cast<QWidget*>(sheet->ConnectPage())}) {
        for (const QGroupBox* group : page->findChildren<QGroupBox*>())
            texts.push_back(group->title());
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts.push_back(label->text());
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
            texts.push_back(button->text());
    }
    EXPECT_EQ(texts, (std::vector<QString>{
                         "IRC properties", "IRC Modes", "Room &Topic", "Optional &Keyword",
                         "Set &Maximum Users", "&Private channel", "&Secret channel",
                         "&Hidden channel", "M&oderated channel", "Topic settable by host o&nly",
                         "&Invite Only", "IRCX Passwords", "IRCX Salutations", "IRCX Language",
                         "Host Ke&yword", "O&wner Keyword", "&Join message", "P&arting message",
                         "&Base language for the room"}));
    EXPECT_EQ(sheet->windowTitle(), "IRC/IRCX Room properties");
    EXPECT_EQ(sheet->Pages()->tabText(0), "IRC - Room Properties");
    EXPECT_EQ(sheet->Pages()->tabText(1), "IRCX - Room Properties");
}

// Every mnemonic is taken once across both pages, and every text fits at the default font.
TEST_F(RoomPropSheetTest, MnemonicsAreUniqueAndEveryTextFits) {
    auto sheet = Show(true);
    std::map<QChar, QString> mnemonics;
    // Each page is made current and events are processed, so its widgets are laid out before their
    // sizes are read.
    for (int page = 0; page < sheet->Pages()->count(); ++page) {
        sheet->Pages()->setCurrentIndex(page);
        QWidget* shown = sheet->Pages()->currentWidget();
        QApplication::processEvents();
        std::vector<QWidget*> texts;
        for (QLabel* label : shown->findChildren<QLabel*>())
            texts.push_back(label);
        for (QAbstractButton* button : shown->findChildren<QAbstractButton*>())
            texts.push_back(button);
        for (QWidget* widget : texts) {
            const QString text = widget->property("text").toString();
            SCOPED_TRACE(text.toStdString());
            // A widget at least as large as its size hint shows its text without clipping.
            EXPECT_GE(widget->width(), widget->sizeHint().width());
            EXPECT_GE(widget->height(), widget->sizeHint().height());
            const qsizetype amp = text.indexOf('&');
            ASSERT_GE(amp, 0) << "every label and box has a mnemonic";
            // The character after '&' is lowercased, so Alt+S and Alt+s count as the same key. The
            // map spans both pages, so a clash between pages fails too.
            const QChar key = text.at(amp + 1).toLower();
            EXPECT_FALSE(mnemonics.contains(key))
                << "also used by " << mnemonics[key].toStdString();
            mnemonics[key] = text;
        }
    }
    // Group boxes must not be squeezed below their minimum size hint.
    for (QGroupBox* group : sheet->findChildren<QGroupBox*>())
        EXPECT_GE(group->width(), group->minimumSizeHint().width());
}

// A mnemonic presses its box the way a click does, a moment later.
void PressMnemonic(QWidget* window, Qt::Key key, const std::function<bool()>& pressed) {
    // Alt plus the key goes to the whole window, as a user types it. The check waits because the
    // box is pressed only after a delay.
    QTest::keyClick(window, key, Qt::AltModifier);
    EXPECT_TRUE(testsupport::WaitFor(pressed));
}

TEST_F(RoomPropSheetTest, KeysWorkTheIrcPage) {
    // Opens with only Private set. The checks below show Secret clearing Private and Hidden
    // clearing Secret.
    auto sheet = Show(false, RoomMode::Private);
    CRoomPropInfo& info = sheet->InfoPage();
    EXPECT_EQ(QApplication::focusWidget(), info.TopicEdit()) << "the sheet opens on the topic";

    QCheckBox* secret = info.ModeBox(RoomMode::Secret);
    PressMnemonic(sheet.get(), Qt::Key_S, [&] { return secret->isChecked(); });
    EXPECT_FALSE(info.ModeBox(RoomMode::Private)->isChecked()) << "secret excludes private";
    QCheckBox* hidden = info.ModeBox(RoomMode::Hidden);
    PressMnemonic(sheet.get(), Qt::Key_H, [&] { return hidden->isChecked(); });
    EXPECT_FALSE(secret->isChecked());
    EXPECT_TRUE(info.modesChanged);

    // Alt+K checks the keyword box, which enables its edit.
    PressMnemonic(sheet.get(), Qt::Key_K, [&] { return info.KeywordEdit()->isEnabled(); });
    QTest::keyClick(sheet.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), info.TopicEdit());
    // Alt+M checks the limit box and enables its edit, but focus stays on the box.
    PressMnemonic(sheet.get(), Qt::Key_M, [&] { return info.LimitEdit()->isEnabled(); });
    EXPECT_EQ(QApplication::focusWidget(), info.LimitBox());
    // Tab goes from the box to its edit; the arrow keys step the limit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* limitText = QApplication::focusWidget();
    ASSERT_TRUE(limitText && info.LimitEdit()->isAncestorOf(limitText));
    // From 0, Up gives 1. From 1, Down stays at 1, the bottom of the range.
    QTest::keyClick(limitText, Qt::Key_Up);
    EXPECT_EQ(info.LimitEdit()->Limit(), 1);
    QTest::keyClick(limitText, Qt::Key_Down);
    EXPECT_EQ(info.LimitEdit()->Limit(), 1) << "the arrows stay within 1 to 9999";
    EXPECT_TRUE(info.limitChanged);

    // Enter is OK; a limit that is no number keeps the sheet open with the focus on it.
    QTest::keyClick(limitText, Qt::Key_End);
    // "1x" is not a number, so Return raises the prompt, keeps the sheet open and returns focus to
    // the edit.
    QTest::keyClicks(limitText, "x");
    QTest::keyClick(limitText, Qt::Key_Return);
    EXPECT_EQ(messages, std::vector<QString>{"Please enter a positive integer."});
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), limitText);
    QTest::keyClick(limitText, Qt::Key_End);
    // Removing the "x" leaves "1", which is valid, so Return accepts the sheet.
    QTest::keyClick(limitText, Qt::Key_Backspace);
    QTest::keyClick(limitText, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Only Hidden remains of the three exclusive modes. The keyword is empty because its box is
    // checked but nothing was typed. The limit is the 1 set by the arrows.
    EXPECT_EQ(info.Changes(0), (RoomPropertyChanges{{"Modes", CVariant::Long(RoomMode::Hidden)},
                                                    {"Keyword", CVariant::String("")},
                                                    {"MaxMemberCount", CVariant::Long(1)}}));
}

TEST_F(RoomPropSheetTest, EscapeCancelsAndTheIrcxPageTakesItsKeys) {
    auto sheet = Show(true);
    CRoomPropConnect& page = *sheet->ConnectPage();
    sheet->Pages()->setCurrentWidget(&page);
    // Alt+J and Alt+B reach the IRCX page's edits once that page is current.
    QTest::keyClick(sheet.get(), Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.JoinEdit());
    QTest::keyClick(sheet.get(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.LanguageList());
    // Down moves the language from index 0 to 1, which counts as a change. Merely focusing the
    // join edit does not.
    QTest::keyClick(page.LanguageList(), Qt::Key_Down);
    EXPECT_EQ(page.Language(), 1);
    EXPECT_TRUE(page.languageChanged);
    EXPECT_FALSE(page.joinChanged);
    // Escape rejects the sheet without any prompt.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_TRUE(messages.empty());
}

// The boxes replace only their own bits: bits the server reported beyond them stay.
TEST_F(RoomPropSheetTest, ModesKeepTheBitsWithoutABox) {
    CRoomPropInfo info;
    // Bits that no mode box shows.
    constexpr std::int32_t others = 0x10 | 0x80 | 0x4000;
    info.Load("", 0, others | RoomMode::Private | RoomMode::Moderated);
    // Secret replaces Private, and the second click unchecks Moderated, so the result keeps only
    // the unboxed bits plus Secret.
    info.ModeBox(RoomMode::Secret)->click();
    info.ModeBox(RoomMode::Moderated)->click();
    EXPECT_EQ(info.Modes(others | RoomMode::Private | RoomMode::Moderated),
              others | RoomMode::Secret);
    // The modes change comes first among the changes.
    EXPECT_EQ(info.Changes(others).front(),
              (RoomPropertyChange{"Modes", CVariant::Long(others | RoomMode::Secret)}));
}

TEST_F(RoomPropSheetTest, LimitsFromTheServerShowSanely) {
    CLimitEdit edit;
    // A negative limit shows as 0; 0, 25 and the largest int are kept as given.
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {0, 0}, {25, 25}, {-7, 0}, {2147483647, 2147483647}};
    for (const auto& [given, shown] : rows) {
        edit.SetLimit(given);
        EXPECT_EQ(edit.Limit(), shown) << given;
    }
    // Stepping from outside the range starts at its nearest end.
    edit.SetLimit(50000);
    edit.stepBy(-1);
    EXPECT_EQ(edit.Limit(), 9998);
    edit.SetLimit(0);
    edit.stepBy(3);
    EXPECT_EQ(edit.Limit(), 3);
}

} // namespace
