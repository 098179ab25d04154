// The Preferences sheet as the user meets it: Edit > Preferences on a real view, the real pages
// shown offscreen, clicked and typed into, and the live settings and panes read afterwards.
#include "ViewFixture.h"
#include "support/PaneLines.h"

#include "chat/ColorButton.h"
#include "chat/MemberListCtrl.h"
#include "chat/PrefChatFormat.h"
#include "chat/PrefRoomSettings.h"
#include "chat/PreferenceSheet.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "display/QtColors.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/ChatSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <optional>

namespace {

using Steps = std::function<void(CPreferenceSheet&)>;

// Sends a real press and release, so the sheet reacts as it would to a user's mouse. A null or
// hidden button ends only this helper, and the failure is still recorded against the test.
void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // Near the left end: a check box or radio button answers only over its box and text.
    const QPoint point(std::min(8, button->width() / 2), button->height() / 2);
    // For a 100 by 24 check box the point is (8, 12). A button 10 pixels wide is hit at x = 5, its
    // middle.
    QTest::mouseClick(button, Qt::LeftButton, {}, point);
}

// The control that has the keyboard focus; a spin box's own editor counts as the spin box.
QWidget* FocusedControl() {
    QWidget* focus = QApplication::focusWidget();
    // Only the direct parent is tried, which is where the spin box keeps its editor. With no focus
    // at all the result is null.
    if (focus && qobject_cast<QSpinBox*>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

// Moves one tab to the right with the keyboard. It lands on the colour page when called from the
// first page, and RunSheet checks that every run opens there.
void ShowColorPage(CPreferenceSheet& sheet) {
    QTest::keyClick(sheet.Pages()->tabBar(), Qt::Key_Right);
    ASSERT_EQ(sheet.Pages()->currentIndex(), 1);
}

// Walks the list one arrow key at a time, so each step is a real selection change. From index 0 to
// style 3 that is three Down presses, and both loops stop once the index equals style.
void SelectStyle(CPreferenceSheet& sheet, int style) {
    QComboBox* list = sheet.ColorPage()->StyleList();
    list->setFocus();
    while (list->currentIndex() < style)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > style)
        QTest::keyClick(list, Qt::Key_Up);
}

// Unlike SelectStyle, this sets the index directly without key events. The combo box still emits
// its change signal when the index moves.
void SelectBackground(CPreferenceSheet& sheet, int item) {
    sheet.ColorPage()->BackgroundList()->setCurrentIndex(item);
}

// Clicks a colour button and answers the standard colour dialog it opens: confirms the colour
// given, or cancels without one.
void ChooseColor(CColorButton* button, std::optional<QColor> answer) {
    // Click blocks while the dialog runs its own event loop, so the answer has to come from a
    // timer that fires inside that loop.
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // The timer keeps ticking until it is destroyed at the end of this function. answered
        // keeps later ticks, or a later modal dialog, from being answered a second time.
        if (!dialog || answered)
            return;
        answered = true;
        if (answer) {
            dialog->setCurrentColor(*answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    poll.start();
    Click(button);
    // When no colour dialog opened, Click returns at once and answered stays false.
    EXPECT_TRUE(answered);
}

class Preferences : public ViewFixture {
protected:
    // The names go into settings before the base fixture builds the frame and view over it, so
    // they are in place from the start.
    void SetUp() override {
        NameAll(settings);
        ViewFixture::SetUp();
    }

    // Style i takes the string at 62300 + i and background i the one at 62100 + i; for example,
    // style 2 reads string 62302. The opening test reads these names back from the two lists.
    static void NameAll(CChatSettings& target) {
        for (int i = 0; i < TextStyleCount; ++i)
            target.textStyles[std::size_t(i)].displayName = LoadString(62300 + i);
        for (int i = 0; i < BackgroundCount; ++i)
            target.backgrounds[std::size_t(i)].displayName = LoadString(62100 + i);
    }

    // Runs Edit > Preferences; steps work on the shown sheet, then `finish` closes it (OK,
    // Cancel or nothing when the steps closed it themselves).
    void RunSheet(const Steps& steps, QPushButton* (CPreferenceSheet::*finish)() const) {
        // ran shows that the command really reached the sheet. Any other dialog the view opens
        // during the run is rejected.
        bool ran = false;
        answer = [&](CPrompt& prompt) {
            auto* sheet = qobject_cast<CPreferenceSheet*>(prompt.dialog);
            if (!sheet)
                return int(QDialog::Rejected);
            ran = true;
            EXPECT_EQ(prompt.caption, "Parlevox 3.0 User Preferences");
            // The script runs while the prompter holds the sheet, so it shows the sheet itself.
            // Returning kUseDialogResult lets the result set by OK, Cancel or Escape count.
            sheet->show();
            // As exec() would have it: the sheet is the active window, so focus and the Alt
            // keys work.
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            // Every run starts on the first page, which ShowColorPage relies on.
            EXPECT_EQ(sheet->Pages()->currentIndex(), 0);
            steps(*sheet);
            // finish is skipped when it is null or when the steps have already closed the sheet,
            // as the Escape and Enter test does.
            if (finish && sheet->isVisible())
                Click((sheet->*finish)());
            return CPrompter::kUseDialogResult;
        };
        ASSERT_TRUE(Commands().Run(ID_EDIT_PREFERENCES));
        EXPECT_TRUE(ran);
    }
    void RunSheetOk(const Steps& steps) { RunSheet(steps, &CPreferenceSheet::OkButton); }
};

TEST_F(Preferences, OpensOnTheDefaultsWithApplyDisabled) {
    RunSheet(
        [](CPreferenceSheet& sheet) {
            CPrefChatFormat* format = sheet.FormatPage();
            EXPECT_FALSE(format->DateBox()->isChecked());
            EXPECT_FALSE(format->TimeBox()->isChecked());
            EXPECT_TRUE(format->WrapButton(1)->isChecked());
            EXPECT_TRUE(format->DelimiterButton(DelimiterAngleBrackets)->isChecked());
            EXPECT_TRUE(format->RoomTextBox()->isChecked());
            // Apply starts disabled and stays disabled after the page switch below: opening and
            // browsing the sheet changes nothing.
            EXPECT_FALSE(sheet.ApplyButton()->isEnabled());

            ShowColorPage(sheet);
            CPrefRoomSettings* page = sheet.ColorPage();
            EXPECT_EQ(page->StyleList()->currentText(), "Send");
            EXPECT_EQ(page->StyleList()->count(), TextStyleCount);
            EXPECT_EQ(page->BackgroundList()->currentText(), "History BackColor");
            EXPECT_EQ(page->BackgroundList()->count(), BackgroundCount);
            EXPECT_EQ(page->SizeSpin()->value(), 10);
            EXPECT_EQ(page->TextColorButton()->Color(), MakeColorRef(0, 0, 0));
            EXPECT_FALSE(page->BoldBox()->isChecked());
            EXPECT_FALSE(page->ItalicBox()->isChecked());
            EXPECT_TRUE(page->StripCodesBox()->isChecked());
            // For the Send style, Strip codes is shown checked but cannot be changed.
            EXPECT_FALSE(page->StripCodesBox()->isEnabled());
            // Showing the colour page puts focus on the style list, which is where the tab-order
            // test starts.
            EXPECT_EQ(FocusedControl(), page->StyleList());
            EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
        },
        &CPreferenceSheet::CancelButton);
}

// One row: what the user does on the sheet before OK, and what the live settings then hold.
struct ClickCase {
    // Each row runs in both the OK and the Cancel test. expect edits a copy of the live settings
    // into what OK must leave there.
    const char* name;
    Steps steps;
    std::function<void(CChatSettings&)> expect;
};

// Lets gtest print a row by its name in failure messages instead of by its raw bytes.
void PrintTo(const ClickCase& row, std::ostream* out) {
    *out << row.name;
}

// The wrap rows show that radio button 0 sets sameLine and button 2 sets wrapBelow, each clearing
// wrapRight, which is what the default button 1 stands for.
const ClickCase kClickCases[] = {
    {"Date", [](CPreferenceSheet& s) { Click(s.FormatPage()->DateBox()); },
     [](CChatSettings& e) { e.format.showDate = 1; }},
    {"Time", [](CPreferenceSheet& s) { Click(s.FormatPage()->TimeBox()); },
     [](CChatSettings& e) { e.format.showTime = 1; }},
    {"RoomTextOff", [](CPreferenceSheet& s) { Click(s.FormatPage()->RoomTextBox()); },
     [](CChatSettings& e) { e.format.roomTextDefault = 0; }},
    {"SameLine", [](CPreferenceSheet& s) { Click(s.FormatPage()->WrapButton(0)); },
     [](CChatSettings& e) { e.format.sameLine = 1, e.format.wrapRight = 0; }},
    {"WrapBelow", [](CPreferenceSheet& s) { Click(s.FormatPage()->WrapButton(2)); },
     [](CChatSettings& e) { e.format.wrapBelow = 1, e.format.wrapRight = 0; }},
    {"ColonThenArrow",
     [](CPreferenceSheet& s) {
         Click(s.FormatPage()->DelimiterButton(DelimiterColon));
         Click(s.FormatPage()->DelimiterButton(DelimiterArrow));
         // All delimiter buttons act as one exclusive group: after colon and then arrow, only the
         // arrow button is checked. The streamed code names the button that fails.
         for (std::int32_t code : CPrefChatFormat::kShowOrder)
             EXPECT_EQ(s.FormatPage()->DelimiterButton(code)->isChecked(), code == DelimiterArrow)
                 << code;
     },
     [](CChatSettings& e) { e.format.delimiter = DelimiterArrow; }},
    {"SquareAcrossColumns",
     [](CPreferenceSheet& s) {
         Click(s.FormatPage()->DelimiterButton(DelimiterSquareBrackets));
         // The square-bracket button sits in a different column from the default angle brackets,
         // yet clicking it still clears them.
         EXPECT_FALSE(s.FormatPage()->DelimiterButton(DelimiterAngleBrackets)->isChecked());
     },
     [](CChatSettings& e) { e.format.delimiter = DelimiterSquareBrackets; }},
    {"BoldSend",
     [](CPreferenceSheet& s) {
         ShowColorPage(s);
         Click(s.ColorPage()->BoldBox());
     },
     [](CChatSettings& e) { e.textStyles[StyleSend].bold = 1; }},
    {"ItalicAction",
     [](CPreferenceSheet& s) {
         ShowColorPage(s);
         SelectStyle(s, StyleAction);
         Click(s.ColorPage()->ItalicBox());
     },
     [](CChatSettings& e) { e.textStyles[StyleAction].italic = 1; }},
    {"SendSizeKeptWhenActionSelected",
     [](CPreferenceSheet& s) {
         ShowColorPage(s);
         QSpinBox* spin = s.ColorPage()->SizeSpin();
         // Two Up presses take Send from 10 to 12, and the first change already enables Apply.
         QTest::keyClick(spin, Qt::Key_Up);
         QTest::keyClick(spin, Qt::Key_Up);
         EXPECT_TRUE(s.ApplyButton()->isEnabled());
         // Each style keeps its own size. Action still shows 10, and going back to Send shows 12
         // again, so the edit is held in the working copy across the switch.
         SelectStyle(s, StyleAction);
         EXPECT_EQ(spin->value(), 10);
         SelectStyle(s, StyleSend);
         EXPECT_EQ(spin->value(), 12);
     },
     [](CChatSettings& e) { e.textStyles[StyleSend].pointSize = 12; }},
    {"SizeTypedTakenAtOk",
     [](CPreferenceSheet& s) {
         ShowColorPage(s);
         SelectStyle(s, StyleWhisper);
         QSpinBox* spin = s.ColorPage()->SizeSpin();
         // Replaces the whole value. Nothing commits the typed 24 before OK (no Enter, no focus
         // change), so OK must read the spin box as it stands.
         spin->selectAll();
         QTest::keyClicks(spin, "24");
     },
     [](CChatSettings& e) { e.textStyles[StyleWhisper].pointSize = 24; }},
    {"SizeStopsAtTheTop",
     [](CPreferenceSheet& s) {
         ShowColorPage(s);
         QSpinBox* spin = s.ColorPage()->SizeSpin();
         spin->selectAll();
         QTest::keyClicks(spin, "70");
         // After typing 70, five Up presses give 71, then 72, and three more that leave it at 72,
         // the top of the range.
         for (int i = 0; i < 5; ++i)
             QTest::keyClick(spin, Qt::Key_Up);
     },
     [](CChatSettings& e) { e.textStyles[StyleSend].pointSize = 72; }},
    {"BothPagesInOneApply",
     [](CPreferenceSheet& s) {
         // Changes on both pages, with a single OK, must both arrive.
         Click(s.FormatPage()->TimeBox());
         ShowColorPage(s);
         Click(s.ColorPage()->BoldBox());
     },
     [](CChatSettings& e) {
         e.format.showTime = 1;
         e.textStyles[StyleSend].bold = 1;
     }},
};

class PreferenceClicks : public Preferences, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PreferenceClicks, OkCopiesTheWorkingCopy) {
    // expected starts as a full copy, so comparing whole structs also shows that no other field
    // moved.
    CChatSettings expected = settings;
    GetParam().expect(expected);
    RunSheetOk(GetParam().steps);
    EXPECT_EQ(settings, expected);
}

TEST_P(PreferenceClicks, CancelKeepsTheLiveSettings) {
    // Cancel must leave every field as it was, even after the same clicks.
    const CChatSettings before = settings;
    RunSheet(GetParam().steps, &CPreferenceSheet::CancelButton);
    EXPECT_EQ(settings, before);
}

INSTANTIATE_TEST_SUITE_P(Rows, PreferenceClicks, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Preferences, ApplyCopiesAtOnceAndCancelKeepsWhatApplyCopied) {
    RunSheet(
        [this](CPreferenceSheet& sheet) {
            Click(sheet.FormatPage()->TimeBox());
            EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
            Click(sheet.ApplyButton());
            EXPECT_EQ(settings.format.showTime, 1);
            // Apply copies at once and disables itself until the next change.
            EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
            // Cancel drops this later change, while the applied time stays.
            Click(sheet.FormatPage()->DateBox());
        },
        &CPreferenceSheet::CancelButton);
    EXPECT_EQ(settings.format.showTime, 1);
    EXPECT_EQ(settings.format.showDate, 0);
}

TEST_F(Preferences, EscapeCancelsAndEnterConfirms) {
    RunSheet(
        [](CPreferenceSheet& sheet) {
            Click(sheet.FormatPage()->DateBox());
            // Escape closes the sheet as Rejected. finish is null because nothing is left to
            // click.
            QTest::keyClick(&sheet, Qt::Key_Escape);
            EXPECT_FALSE(sheet.isVisible());
            EXPECT_EQ(sheet.result(), QDialog::Rejected);
        },
        nullptr);
    EXPECT_EQ(settings.format.showDate, 0);
    RunSheet(
        [](CPreferenceSheet& sheet) {
            // Space toggles the focused check box, and Return then triggers the sheet's default
            // button, which the stored date shows to be OK.
            QTest::keyClick(sheet.FormatPage()->DateBox(), Qt::Key_Space);
            QTest::keyClick(sheet.FormatPage()->DateBox(), Qt::Key_Return);
            EXPECT_FALSE(sheet.isVisible());
        },
        nullptr);
    EXPECT_EQ(settings.format.showDate, 1);
}

TEST_F(Preferences, MnemonicsReachTheirControls) {
    // A mnemonic clicks its button the way a mouse would, after a short press animation.
    const auto pressed = [](QAbstractButton* button) {
        // WaitFor polls until the button is checked, and gives false if that never happens.
        return testsupport::WaitFor([button] { return button->isChecked(); });
    };
    RunSheet(
        [&](CPreferenceSheet& sheet) {
            QTest::keyClick(&sheet, Qt::Key_T, Qt::AltModifier);
            EXPECT_TRUE(pressed(sheet.FormatPage()->TimeBox()));
            // Alt+B reaches the wrap-below button here and the Bold box on the colour page: each
            // letter goes to the page being shown.
            QTest::keyClick(&sheet, Qt::Key_B, Qt::AltModifier);
            EXPECT_TRUE(pressed(sheet.FormatPage()->WrapButton(2)));
            ShowColorPage(sheet);
            // Alt+Z only moves focus to the size spin box and changes no value.
            QTest::keyClick(&sheet, Qt::Key_Z, Qt::AltModifier);
            EXPECT_EQ(FocusedControl(), sheet.ColorPage()->SizeSpin());
            QTest::keyClick(&sheet, Qt::Key_B, Qt::AltModifier);
            EXPECT_TRUE(pressed(sheet.ColorPage()->BoldBox()));
        },
        &CPreferenceSheet::OkButton);
    EXPECT_EQ(settings.format.showTime, 1);
    EXPECT_EQ(settings.format.wrapBelow, 1);
    EXPECT_EQ(settings.textStyles[StyleSend].bold, 1);
}

TEST_F(Preferences, TabRunsThroughTheColorPageInReadingOrder) {
    RunSheet(
        [](CPreferenceSheet& sheet) {
            ShowColorPage(sheet);
            CPrefRoomSettings* page = sheet.ColorPage();
            // The expected order starts at the style list, where focus lands when the page is
            // shown.
            const QWidget* order[] = {page->StyleList(),
                                      page->TextColorButton(),
                                      page->SizeSpin(),
                                      page->BoldBox(),
                                      page->ItalicBox(),
                                      page->BackgroundList(),
                                      page->BackgroundColorButton()};
            for (const QWidget* expected : order) {
                EXPECT_EQ(FocusedControl(), expected) << expected->objectName().toStdString();
                // Tab is sent to the focused widget itself, which for the spin box is its inner
                // editor.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        },
        &CPreferenceSheet::CancelButton);
}

TEST_F(Preferences, SmallFirstSizeShowsAsTwelveAndIsTakenAtOnce) {
    settings.textStyles[StyleSend].pointSize = 8;
    RunSheetOk([](CPreferenceSheet& sheet) {
        ShowColorPage(sheet);
        // A stored size of 8 shows as 12 and is written into the working copy at once, yet Apply
        // stays disabled. OK then copies the 12 to the live settings.
        EXPECT_EQ(sheet.ColorPage()->SizeSpin()->value(), 12);
        EXPECT_EQ(sheet.Working().textStyles[StyleSend].pointSize, 12);
        EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    });
    EXPECT_EQ(settings.textStyles[StyleSend].pointSize, 12);
}

TEST_F(Preferences, ColorDialogSameColorCancelAndNewColor) {
    settings.textStyles[StyleWhisper].color = MakeColorRef(0, 0x80, 0);
    RunSheet(
        [](CPreferenceSheet& sheet) {
            ShowColorPage(sheet);
            CPrefRoomSettings* page = sheet.ColorPage();
            SelectStyle(sheet, StyleWhisper);
            // Picking the colour the button already holds counts as no change, and cancelling the
            // dialog changes nothing either.
            ChooseColor(page->TextColorButton(), QColor(0, 0x80, 0));
            EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
            ChooseColor(page->TextColorButton(), std::nullopt);
            EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
            EXPECT_EQ(page->TextColorButton()->Color(), MakeColorRef(0, 0x80, 0));
            EXPECT_EQ(sheet.Working(), sheet.Live());

            // A new colour marks the button as changed, enables Apply and reaches the working copy
            // for the selected Whisper style.
            ChooseColor(page->TextColorButton(), QColor(0xC0, 0x10, 0x20));
            EXPECT_TRUE(page->TextColorButton()->Changed());
            EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
            EXPECT_EQ(sheet.Working().textStyles[StyleWhisper].color,
                      MakeColorRef(0xC0, 0x10, 0x20));
        },
        &CPreferenceSheet::OkButton);
    EXPECT_EQ(settings.textStyles[StyleWhisper].color, MakeColorRef(0xC0, 0x10, 0x20));
}

TEST_F(Preferences, ApplyRecoloursEveryRoomTheRoomListAndTheInputAtOnce) {
    // Two rooms, to show that every room is restyled and not just one.
    CChatRoom* first = AddRoom();
    CChatRoom* second = AddRoom();
    // Read as a ColorRef and kept, to show afterwards that the server pane is untouched.
    const ColorRef serverBefore = FromQColor(view->ServerPane()->palette().color(QPalette::Base));
    const struct {
        int item;
        QColor color;
    } backgrounds[] = {{BackgroundHistory, QColor(0x10, 0x20, 0x30)},
                       {BackgroundInput, QColor(0x40, 0x50, 0x60)},
                       {BackgroundRoomList, QColor(0x70, 0x80, 0x90)},
                       {BackgroundMemberList, QColor(0xA0, 0xB0, 0xC0)}};
    RunSheet(
        [&](CPreferenceSheet& sheet) {
            ShowColorPage(sheet);
            // Each background is picked in the list and then coloured, so the one colour button
            // serves all four.
            for (const auto& row : backgrounds) {
                SelectBackground(sheet, row.item);
                ChooseColor(sheet.ColorPage()->BackgroundColorButton(), row.color);
            }
            SelectStyle(sheet, StyleMemberList);
            ChooseColor(sheet.ColorPage()->TextColorButton(), QColor(0x11, 0x22, 0x33));
            SelectStyle(sheet, StyleRoomList);
            ChooseColor(sheet.ColorPage()->TextColorButton(), QColor(0x44, 0x55, 0x66));
            // After Apply, with the sheet still open, every pane already shows its new colours.
            // backgrounds[0] to [3] are the history, input, room list and member list.
            Click(sheet.ApplyButton());
            // At once, while the sheet is still open.
            for (CChatRoom* room : {first, second}) {
                EXPECT_EQ(room->history->palette().color(QPalette::Base), backgrounds[0].color);
                EXPECT_EQ(room->memberList->palette().color(QPalette::Base), backgrounds[3].color);
                EXPECT_EQ(room->memberList->palette().color(QPalette::Text),
                          QColor(0x11, 0x22, 0x33));
            }
            EXPECT_EQ(view->Input()->palette().color(QPalette::Base), backgrounds[1].color);
            EXPECT_EQ(view->RoomList()->palette().color(QPalette::Base), backgrounds[2].color);
            EXPECT_EQ(view->RoomList()->palette().color(QPalette::Text), QColor(0x44, 0x55, 0x66));
        },
        &CPreferenceSheet::CancelButton);
    // The server pane keeps its colour.
    EXPECT_EQ(FromQColor(view->ServerPane()->palette().color(QPalette::Base)), serverBefore);
    // Cancel after Apply keeps what Apply copied.
    EXPECT_EQ(settings.backgrounds[BackgroundHistory].color, MakeColorRef(0x10, 0x20, 0x30));
}

// Returns the foreground of the block's last fragment. For a line without fragments, or a line
// past the end, the default invalid QColor comes back.
QColor ColorOfLine(const CHistory* pane, int line) {
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    QColor color;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        color = it.fragment().charFormat().foreground().color();
    return color;
}

TEST_F(Preferences, NewStyleReachesOnlyLinesAppendedAfterApply) {
    CChatRoom* room = AddRoom();
    // Written before any change, so it keeps the old form.
    room->history->AddMessageLine("Alice", 0, "before", "");
    RunSheetOk([](CPreferenceSheet& sheet) {
        Click(sheet.FormatPage()->TimeBox());
        ShowColorPage(sheet);
        ChooseColor(sheet.ColorPage()->TextColorButton(), QColor(0xC0, 0, 0));
        Click(sheet.ColorPage()->ItalicBox());
    });
    // Two lines after OK show that the new style lasts, rather than reaching only the next line.
    room->history->AddMessageLine("Alice", 0, "after", "");
    room->history->AddMessageLine("Alice", 0, "after again", "");
    const std::vector<std::string> lines = testsupport::PaneLines(room->history);
    ASSERT_EQ(lines.size(), 3u);
    // rfind at position 0 tests that the line starts with the untimed prefix.
    EXPECT_EQ(lines[0].rfind("<Alice says>", 0), 0u) << lines[0];
    // Two digits, a colon and two digits: the time that the Time box now adds.
    const QRegularExpression timed(QStringLiteral("^<\\d\\d:\\d\\d Alice says>"));
    EXPECT_TRUE(timed.match(QString::fromStdString(lines[1])).hasMatch()) << lines[1];
    // The old line is not recoloured.
    EXPECT_NE(ColorOfLine(room->history, 0), QColor(0xC0, 0, 0));
    EXPECT_EQ(ColorOfLine(room->history, 1), QColor(0xC0, 0, 0));
    EXPECT_EQ(ColorOfLine(room->history, 2), QColor(0xC0, 0, 0));
}

TEST_F(Preferences, InputPaneIsRepaintedInTheNewInputStyle) {
    view->Input()->setPlainText("typed before");
    RunSheetOk([](CPreferenceSheet& sheet) {
        ShowColorPage(sheet);
        SelectStyle(sheet, StyleInput);
        ChooseColor(sheet.ColorPage()->TextColorButton(), QColor(0, 0, 0xA0));
        Click(sheet.ColorPage()->BoldBox());
    });
    QTextCursor cursor(view->Input()->document());
    // charFormat reads the character before the cursor, so position 3 tests the third character of
    // the text typed before OK.
    cursor.setPosition(3);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0xA0));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST(ColorButton, DrawsItsColourInTheSwatch) {
    CColorButton button;
    button.resize(72, 26);
    button.SetColor(MakeColorRef(0x20, 0xC0, 0x40));
    // The first SetColor differs from the button's colour, so Changed is true. Setting the same
    // colour again makes it false.
    EXPECT_TRUE(button.Changed());
    button.SetColor(MakeColorRef(0x20, 0xC0, 0x40));
    EXPECT_FALSE(button.Changed());
    const QImage image = button.grab().toImage();
    const QRect swatch = CColorButton::SwatchRect(button.rect());
    // The swatch's centre pixel must hold exactly the chosen colour.
    EXPECT_EQ(QColor(image.pixel(swatch.center())), QColor(0x20, 0xC0, 0x40));
    // The arrow right of the separator is drawn in the dark shadow colour.
    const QPoint arrow(swatch.right() + 1 + 13, swatch.top() + 6);
    EXPECT_EQ(image.pixel(arrow), button.palette().color(QPalette::Shadow).rgb());
}

} // namespace
