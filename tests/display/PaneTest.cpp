// The conversation pane on a real QTextEdit: display formats, trimming, scrolling, saving,
// clearing and the context menu request.
#include "PaneInspect.h"

#include "display/DisplayFormats.h"
#include "display/History.h"
#include "display/LineFormat.h"
#include "display/QtColors.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using displaytest::Paragraph;
using displaytest::StyleRun;

// Text of a given length whose characters tell where they were, with a line break now and then.
std::string Numbered(int length) {
    std::string text;
    for (int i = 0; int(text.size()) < length; ++i)
        text += (i % 9 == 8) ? '\n' : char('a' + i % 26);
    return text;
}

// The face is checked against Arial only where that family is installed. Elsewhere any non-empty
// face passes.
TEST(DisplayFormatsTest, CharFormatsSetExactlyTheStyleAttributes) {
    CChatSettings settings = displaytest::DistinctStyles();
    CHistory pane(settings);
    const QString face = CDisplayFormats::FaceName();
    if (QFontDatabase::families().contains("Arial"))
        EXPECT_EQ(face, "Arial");
    else
        EXPECT_FALSE(face.isEmpty());
    for (int i = 0; i < CDisplayFormats::kCharFormatCount; ++i) {
        const QTextCharFormat format = CDisplayFormats::Shared().CharFormat(i);
        const CTextFormatData& style = settings.textStyles[size_t(i)];
        EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{face});
        EXPECT_EQ(format.fontPointSize(), style.pointSize);
        EXPECT_EQ(format.foreground().color(), ToQColor(style.color));
        EXPECT_EQ(format.fontWeight(), style.bold ? QFont::Bold : QFont::Normal);
        EXPECT_EQ(format.fontItalic(), style.italic != 0);
        // Five properties mean face, size, colour, weight and slant, with nothing else left on the
        // format to override the pane.
        EXPECT_EQ(format.properties().size(), 5) << "style " << i;
    }
}

// Changing the settings alone leaves the shared formats as they were. Only building a new pane
// rebuilds them, and text already in the first pane keeps the old colour.
TEST(DisplayFormatsTest, NewPaneRebuildsFormatsOldTextKeepsItsOwn) {
    CChatSettings settings = displaytest::DistinctStyles();
    CHistory first(settings);
    first.AppendStyled(StyleSend, "old\n");
    const CChatSettings before = settings;
    settings.textStyles[StyleSend].color = MakeColorRef(1, 2, 3);
    EXPECT_EQ(CDisplayFormats::Shared().CharFormat(StyleSend).foreground().color(),
              ToQColor(before.textStyles[StyleSend].color));
    CHistory second(settings);
    EXPECT_EQ(CDisplayFormats::Shared().CharFormat(StyleSend).foreground().color(),
              QColor(1, 2, 3));
    EXPECT_EQ(displaytest::StyleRuns(*first.document(), before),
              (std::vector<StyleRun>{{"old\n", StyleSend}}));
}

// Point sizes out of range must be clamped into the range 1 to 400 rather than passed to Qt as
// they are.
TEST(DisplayFormatsTest, DamagedPointSizesStayDrawable) {
    CChatSettings settings;
    settings.textStyles[0].pointSize = -4;
    settings.textStyles[1].pointSize = 2000000000;
    CHistory pane(settings);
    EXPECT_GE(CDisplayFormats::Shared().CharFormat(0).fontPointSize(), 1);
    EXPECT_LE(CDisplayFormats::Shared().CharFormat(1).fontPointSize(), 400);
}

class TrimTest : public ::testing::Test {
protected:
    CChatSettings settings = displaytest::DistinctStyles();
    CHistory pane{settings};
};

TEST_F(TrimTest, AppendToFullPaneDropsOldest475First) {
    struct Row {
        int filled;
        bool trims;
    };
    // A pane filled to exactly 32000 characters takes the append whole. At 32001 or more, the
    // first 475 characters go before "END" is added.
    for (const Row row : {Row{32000, false}, Row{32001, true}, Row{40000, true}}) {
        pane.Clear();
        // Numbered text shows where each kept character came from, so a cut at the wrong place
        // breaks the comparison.
        const std::string old = Numbered(row.filled);
        pane.AppendRaw(old);
        ASSERT_EQ(pane.TextLength(), row.filled);
        pane.AppendStyled(StyleNotice, "END");
        const std::string kept = row.trims ? old.substr(475) : old;
        EXPECT_EQ(pane.toPlainText().toStdString(), kept + "END") << row.filled;
    }
}

// The trim removes the 401-character paragraph of a's and 74 more characters. That passes the
// 14-character header and tab and lands inside the b's, yet the cut paragraph must keep its
// 1750-twip hanging indent.
TEST_F(TrimTest, CutParagraphKeepsItsLayout) {
    pane.AppendStyled(StyleNotice, std::string(400, 'a') + "\n");
    // 401 + 13 + 1 + text: exactly full before the line's final break, so nothing is cut yet.
    pane.AddMessageLine("JustMe", 0, std::string(31585, 'b'), "");
    ASSERT_EQ(pane.TextLength(), 32001);
    // Before the trim, the first paragraph is the plain notice with no indent. This makes the
    // later 1750 a real change.
    ASSERT_EQ(displaytest::Paragraphs(*pane.document()).front().hangingTwips, 0);
    pane.AppendRaw("x");
    const auto paragraphs = displaytest::Paragraphs(*pane.document());
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_EQ(paragraphs.front().hangingTwips, 1750);
    EXPECT_EQ(paragraphs.front().text.substr(0, 3), "bbb");
}

TEST_F(TrimTest, TrimInsideALineLeavesEarlierLinesInTheirStyle) {
    // The filler, with its break, is 31995 characters long, which leaves room for part of the line
    // that follows.
    const std::string filler = std::string(31995 - 1, 's') + "\n";
    pane.AppendStyled(StyleSend, filler);
    ASSERT_EQ(pane.TextLength(), 31995);
    // The header still fits; the tab after it first makes room.
    pane.AddMessageLine("JustMe", 128, "waves", "");
    // The filler loses its first 475 characters and stays in StyleSend. The whole new line, header
    // included, stays in its own style even though the trim ran in the middle of it.
    EXPECT_EQ(displaytest::StyleRuns(*pane.document(), settings),
              (std::vector<StyleRun>{{filler.substr(475), StyleSend},
                                     {"<JustMe>\twaves\n", StyleAction}}));
}

TEST_F(TrimTest, LineBreaksInTextCountAsInsertedOneByOne) {
    // A carriage return that ends one piece and the break that starts the next are two breaks,
    // as when each piece goes in on its own; inside one piece CR LF is one.
    for (const std::string text : {"hi\r", "a\r\nb", "a\rb"}) {
        pane.Clear();
        pane.AppendComposed({StyleSend, {{"<Bob>"}, {"\t"}, {text}, {"\n", 1}}});
        // The same pieces are inserted one by one into a bare document with a cursor, and the pane
        // must match it in text, paragraph count and length.
        QTextDocument separate;
        QTextCursor cursor(&separate);
        for (const char* piece : {"<Bob>", "\t", text.c_str(), "\n"})
            cursor.insertText(QString::fromUtf8(piece));
        EXPECT_EQ(pane.toPlainText(), separate.toPlainText()) << text;
        EXPECT_EQ(pane.document()->blockCount(), separate.blockCount()) << text;
        EXPECT_EQ(pane.TextLength(), separate.characterCount() - 1) << text;
    }
}

// Over 3000 lines of varied length, the text never grows far past the threshold. It also never
// falls below the threshold minus one trim, so each trim removes only what is needed.
TEST_F(TrimTest, LongConversationStaysNearTheLimit) {
    for (int i = 0; i < 3000; ++i)
        pane.AddMessageLine("Sender" + std::to_string(i % 7), (i % 3) * 32, Numbered(40 + i % 50),
                            "");
    EXPECT_LE(pane.TextLength(), CREdit::kTrimThreshold + 200);
    EXPECT_GT(pane.TextLength(), CREdit::kTrimThreshold - CREdit::kTrimCount);
}

// The pane is shown so that a real layout runs while 1500 lines are appended and trimmed.
TEST_F(TrimTest, LinesStayStackedAfterTrims) {
    pane.resize(300, 200);
    pane.show();
    for (int i = 0; i < 1500; ++i)
        pane.AddMessageLine("Sender", (i % 3) * 32, Numbered(20 + i % 120), "");
    const QTextDocument& doc = *pane.document();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const qreal margin = doc.documentMargin();
    qreal top = margin;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        // Each paragraph must start exactly where the previous one ended, with no gaps or overlaps
        // left by removed blocks.
        ASSERT_DOUBLE_EQ(rect.top(), top) << "paragraph " << block.blockNumber();
        ASSERT_GT(rect.height(), 0);
        // A point inside the paragraph finds a position inside it.
        const int hit = layout->hitTest(rect.center(), Qt::FuzzyHit);
        EXPECT_GE(hit, block.position());
        EXPECT_LT(hit, block.position() + block.length());
        top = rect.bottom();
    }
    // The document height is the last bottom plus the bottom margin, so no space from trimmed text
    // is left behind.
    EXPECT_DOUBLE_EQ(layout->documentSize().height(), top + margin);
    // A full layout at another width and back gives the same geometry.
    const QSizeF size = layout->documentSize();
    // Resizing to another width forces a full relayout, and coming back must reproduce the height
    // built up step by step.
    pane.resize(500, 200);
    pane.resize(300, 200);
    EXPECT_EQ(layout->documentSize(), size);
}

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane.resize(300, 200);
        pane.show();
    }
    void AddLines(int count) {
        for (int i = 0; i < count; ++i)
            pane.AddMessageLine("JustMe", 0, "line " + std::to_string(i), "");
    }
    QScrollBar* Bar() { return pane.verticalScrollBar(); }
    // Appends move the scroll bars when the event loop next runs.
    static void Settle() { QCoreApplication::processEvents(); }

    CChatSettings settings;
    CHistory pane{settings};
};

TEST_F(ScrollTest, NewLinesScrollToTheEnd) {
    AddLines(100);
    Settle();
    ASSERT_GT(Bar()->maximum(), 0);
    EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

TEST_F(ScrollTest, LockedPaneStaysWhereTheUserLooks) {
    AddLines(100);
    Settle();
    pane.ToggleScrollLock();
    ASSERT_TRUE(pane.ScrollLock());
    EXPECT_FALSE(pane.AutoVScroll());
    // The user's position is set by hand. It must survive more lines, a join notice and an
    // explicit ScrollToEnd while the lock holds.
    Bar()->setValue(50);
    const int maximum = Bar()->maximum();
    AddLines(50);
    pane.AppendStyled(StyleJoin, "Ann has joined the conversation\n");
    Settle();
    EXPECT_GT(Bar()->maximum(), maximum);
    EXPECT_EQ(Bar()->value(), 50);
    pane.ScrollToEnd();
    EXPECT_EQ(Bar()->value(), 50);

    // Toggling again turns the lock off and restores automatic scrolling, so the next line moves
    // the bar to the end.
    pane.ToggleScrollLock();
    EXPECT_TRUE(pane.AutoVScroll());
    AddLines(1);
    Settle();
    EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

// Automatic scrolling is off and the view is at the top. The first append moves the bar by one
// single step, and the second reaches the maximum.
TEST_F(ScrollTest, PaneAtItsTopScrollsOneLinePerAppend) {
    pane.SetAutoVScroll(false);
    for (int i = 0; i < 40; ++i)
        pane.AppendRaw("line\n");
    Settle();
    ASSERT_EQ(Bar()->value(), 0);
    // More than three steps of range make sure the first append cannot reach the maximum by
    // chance.
    ASSERT_GT(Bar()->maximum(), 3 * Bar()->singleStep());
    pane.AppendStyled(StyleNotice, "next\n");
    Settle();
    EXPECT_EQ(Bar()->value(), Bar()->singleStep());
    pane.AppendStyled(StyleNotice, "next\n");
    Settle();
    EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

TEST_F(ScrollTest, BurstWithinOnePassEndsAsIfAppendedOneByOne) {
    pane.SetAutoVScroll(false);
    for (int i = 0; i < 40; ++i)
        pane.AppendRaw("line\n");
    Settle();
    ASSERT_EQ(Bar()->value(), 0);
    const int maximumBefore = Bar()->maximum();
    // The three lines are added without running the event loop in between. SettleView alone must
    // then bring the range and the position up to date.
    AddLines(3);
    // Until the event loop runs the scroll bars still show the old text; SettleView catches up.
    pane.SettleView();
    EXPECT_GT(Bar()->maximum(), maximumBefore);
    EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first line holds a UTF-8 é and markup-like text, which must reach the file unchanged
        // and unescaped.
        pane.AddMessageLine("JustMe", 0, "h\xC3\xA9llo <b>bold</b>", "");
        pane.AddMessageLine("Bob", 2048, "Bonjour", "");
        QTextCursor start(pane.document());
        // The cursor is put at the start so the test can see that saving moves it to the end.
        pane.setTextCursor(start);
    }
    QStringList Files() const {
        // Hidden temporary files and directories are listed too, so anything a save leaves behind
        // shows up.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    CChatSettings settings;
    CHistory pane{settings};
    QTemporaryDir dir;
};

TEST_F(SaveTest, WritesPlainTextUnderRtfName) {
    const QString path = dir.filePath("talk.rtf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // An older, longer file must be replaced whole. The exact comparison below would catch
        // leftover bytes.
        old.write(QByteArray(5000, 'x'));
    }
    // The callback stands in for the file chooser and returns the path the user would pick.
    pane.SaveConversation([&] { return path; });
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(),
              QByteArray("<JustMe says>\th\xC3\xA9llo <b>bold</b>\n\t(Bonjour)\n"));
    EXPECT_EQ(pane.textCursor().position(), pane.TextLength());
    EXPECT_EQ(Files(), QStringList{"talk.rtf"});
}

TEST_F(SaveTest, CancelAndFailuresWriteNothing) {
    // The empty path is a cancel. The other two are a path in a directory that does not exist and
    // the directory itself.
    const QStringList targets = {QString(), dir.filePath("missing/talk.rtf"), dir.path()};
    for (const QString& target : targets) {
        pane.SaveConversation([&] { return target; });
        EXPECT_TRUE(Files().isEmpty()) << target.toStdString();
        // Direct writes must fail too. An empty target is replaced by the directory path, which
        // cannot be opened as a file.
        EXPECT_FALSE(pane.WriteConversation(target.isEmpty() ? dir.path() : target));
    }
    EXPECT_TRUE(Files().isEmpty());
}

TEST(HistoryTest, ClearEmptiesAndStaysReadOnly) {
    CChatSettings settings;
    CHistory pane(settings);
    pane.AddMessageLine("JustMe", 0, "Hello", "");
    // After Clear the pane must still refuse typing, and new lines start from an empty document.
    pane.Clear();
    EXPECT_EQ(pane.TextLength(), 0);
    EXPECT_TRUE(pane.isReadOnly());
    pane.AddMessageLine("JustMe", 0, "again", "");
    EXPECT_EQ(pane.toPlainText(), "<JustMe says>\tagain\n");
}

TEST(HistoryTest, RightClickAsksForItsSubMenu) {
    CChatSettings settings;
    CHistory pane(settings);
    pane.resize(200, 100);
    pane.show();
    pane.activateWindow();
    // The window must be active before the press, so that the focus check at the end is
    // meaningful.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.SetPopupIndex(CHistory::kPopupRoomHistory);
    QSignalSpy spy(&pane, &CHistory::ContextMenuRequested);
    QTest::mousePress(pane.viewport(), Qt::RightButton, {}, QPoint(10, 12));
    ASSERT_EQ(spy.count(), 1);
    // The first argument is the sub-menu number, expected to be 4 here. The second is the click
    // point in screen coordinates.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
    EXPECT_EQ(spy.at(0).at(1).toPoint(), pane.viewport()->mapToGlobal(QPoint(10, 12)));
    EXPECT_TRUE(pane.hasFocus());
}

} // namespace
