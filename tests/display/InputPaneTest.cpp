// The input pane: everything in the input style, the text limit, paste, restyle, and the Enter
// keys that belong to the window's commands.
#include "PaneInspect.h"

#include "display/DisplayFormats.h"
#include "display/InputREdit.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using displaytest::StyleRun;

// Each test gets a shown, active window holding one input pane with keyboard focus. Key clicks and
// window shortcuts reach the pane only under these conditions, as they would for a user.
class InputPaneTest : public ::testing::Test {
protected:
    // Waits until the window is active, because window shortcuts only fire in an active window.
    // The ASSERT stops the test if the window never becomes active.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(input);
        window.resize(300, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        input->setFocus();
    }
    std::vector<StyleRun> Runs() const {
        return displaytest::StyleRuns(*input->document(), settings);
    }
    // Puts both rich HTML and plain text on the clipboard, so a paste test shows which one the
    // pane takes. The clipboard owns the mime data from here on.
    static void SetClipboardHtml(const QString& html, const QString& text) {
        auto* mime = new QMimeData;
        mime->setHtml(html);
        mime->setText(text);
        QGuiApplication::clipboard()->setMimeData(mime);
    }

    // Declaration order matters: settings is built before the pane that is made from it, and
    // window before the pane parented to it. In reverse destruction the window deletes the pane
    // while settings still exists.
    CChatSettings settings = displaytest::DistinctStyles();
    QWidget window;
    // Owned by the window and deleted with it; the raw pointer is never freed here.
    CInputREdit* input = new CInputREdit(settings, &window);
};

TEST_F(InputPaneTest, TypedTextIsInInputStyleUpToTheLimit) {
    QTest::keyClicks(input, "hello");
    EXPECT_EQ(Runs(), (std::vector<StyleRun>{{"hello", StyleInput}}));
    // Starts from 5 typed characters and types 500 more; the expected length is exactly the
    // default limit, so extra keys are dropped rather than wrapping or truncating earlier text.
    QTest::keyClicks(input, QString(500, 'x'));
    EXPECT_EQ(input->TextLength(), CInputREdit::kDefaultTextLimit);
    // Replacing a selection frees its characters.
    input->selectAll();
    QTest::keyClicks(input, "new");
    EXPECT_EQ(input->Text(), "new");
}

// The caret goes between "a" and "b", so the pasted "bold" lands there, giving "aboldb". The caret
// ends after it at 1 + 4 = 5. Bold, colour, size and the image are all lost.
TEST_F(InputPaneTest, PasteDropsClipboardFormatting) {
    QTest::keyClicks(input, "ab");
    input->moveCursor(QTextCursor::Left);
    SetClipboardHtml("<b style=\"color:#ff0000;font-size:30pt\">bold</b><img src=x>", "bold");
    input->Paste();
    EXPECT_EQ(input->Text(), "aboldb");
    EXPECT_EQ(Runs(), (std::vector<StyleRun>{{"aboldb", StyleInput}}));
    EXPECT_EQ(input->textCursor().position(), 5);
}

// With a limit of 10 and 4 characters typed, only the first 10 - 4 = 6 pasted characters fit
// ("abcdef"). A key typed after that is refused too.
TEST_F(InputPaneTest, PasteStopsAtTheLimit) {
    input->SetTextLimit(10);
    QTest::keyClicks(input, "1234");
    SetClipboardHtml("<i>abcdefghij</i>", "abcdefghij");
    input->Paste();
    EXPECT_EQ(input->Text(), "1234abcdef");
    QTest::keyClick(input, Qt::Key_Z);
    EXPECT_EQ(input->Text(), "1234abcdef");
}

// Plain, Ctrl and Alt Enter each trigger a window action bound to that shortcut exactly once and
// leave the text alone. Shift Enter and keypad Enter also add nothing.
TEST_F(InputPaneTest, EnterKeysGoToTheWindowCommands) {
    struct Row {
        Qt::KeyboardModifiers modifiers;
        QKeySequence shortcut;
    };
    for (const Row& row : {Row{Qt::NoModifier, QKeySequence(Qt::Key_Return)},
                           Row{Qt::ControlModifier, QKeySequence(Qt::CTRL | Qt::Key_Return)},
                           Row{Qt::AltModifier, QKeySequence(Qt::ALT | Qt::Key_Return)}}) {
        QAction command(&window);
        command.setShortcut(row.shortcut);
        window.addAction(&command);
        QSignalSpy triggered(&command, &QAction::triggered);
        QTest::keyClicks(input, "hi");
        QTest::keyClick(input, Qt::Key_Return, row.modifiers);
        EXPECT_EQ(triggered.count(), 1) << row.shortcut.toString().toStdString();
        EXPECT_EQ(input->Text(), "hi");
        // The action is removed so the next key press has no command to reach.
        window.removeAction(&command);
        // Without a command the key still never becomes text.
        QTest::keyClick(input, Qt::Key_Return, row.modifiers);
        EXPECT_EQ(input->Text(), "hi");
        // Clears the text so each row starts from an empty pane before typing "hi".
        input->clear();
    }
    QTest::keyClicks(input, "one");
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(input->Text(), "one");
}

// The caret sits at 9, one left of the end of the 10-character text. It must survive the restyle.
// Typing "!" there then gives "typed tex!t" in the input style, so new text also takes the
// restyled format.
TEST_F(InputPaneTest, RestyleRepaintsAllTextAndKeepsTheCaret) {
    QTest::keyClicks(input, "typed text");
    input->moveCursor(QTextCursor::Left);
    settings.textStyles[StyleInput].color = MakeColorRef(9, 8, 7);
    settings.textStyles[StyleInput].pointSize = 15;
    input->Restyle(MakeColorRef(250, 240, 230));
    EXPECT_EQ(Runs(), (std::vector<StyleRun>{{"typed text", StyleInput}}));
    EXPECT_EQ(input->palette().color(QPalette::Base), QColor(250, 240, 230));
    EXPECT_EQ(input->textCursor().position(), 9);
    QTest::keyClicks(input, "!");
    EXPECT_EQ(Runs(), (std::vector<StyleRun>{{"typed tex!t", StyleInput}}));
}

// A right press on the viewport must emit the menu request once; the test expects 2 as its first
// argument.
TEST_F(InputPaneTest, RightClickAsksForTheInputMenu) {
    QSignalSpy spy(input, &CInputREdit::ContextMenuRequested);
    QTest::mousePress(input->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
}

} // namespace
