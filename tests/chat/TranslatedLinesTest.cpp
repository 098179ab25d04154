// Translated lines as the user meets them in the real view offscreen: the original words in the
// tool tip and through Copy Original, a failed line marked and translated again in place, the
// Detect room language, and the send preview under the input box.
#include "ConversationFixture.h"

#include "chat/SendPreview.h"
#include "display/LineOrigin.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"
#include "translation/TranslationClient.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

namespace {

using testsupport::WaitFor;
using Lines_t = std::vector<std::string>;

class TranslatedLines : public ConversationFixture {
protected:
    // A Spanish room read in English, with the room-text lines off.
    CChatRoom& SpanishRoom() {
        CChatRoom& room = Enter("#t");
        room.roomLanguage = LanguageSpanish;
        room.inputLanguage = room.readLanguage = LanguageEnglish;
        room.showRoomText = false;
        return room;
    }

    void Receive(CChatRoom& room, const std::string& text) {
        view->Control()->RoomMessageReceived(room.roomObject, "bob", 0, CVariant::String(text), {},
                                             {});
        ASSERT_TRUE(Settled());
    }

    // The middle of the pane's last line with text, in viewport coordinates.
    static QPoint LastLine(CHistory& pane) {
        pane.SettleView();
        QTextBlock block = pane.document()->lastBlock();
        while (block.isValid() && block.text().isEmpty())
            block = block.previous();
        const QRectF box = pane.document()->documentLayout()->blockBoundingRect(block);
        return QPoint(int(box.center().x()) - pane.horizontalScrollBar()->value(),
                      int(box.center().y()) - pane.verticalScrollBar()->value());
    }

    static QString ToolTipAt(CHistory& pane, const QPoint& point) {
        QToolTip::hideText();
        EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent help(QEvent::ToolTip, point, pane.viewport()->mapToGlobal(point));
        QApplication::sendEvent(pane.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // A right click on the point, as the user opens the pane's context menu; the menu is closed
    // again once the command rules have been asked.
    void RightClick(CHistory& pane, const QPoint& point) {
        QTest::mousePress(pane.viewport(), Qt::RightButton, Qt::NoModifier, point);
        QTest::mouseRelease(pane.viewport(), Qt::RightButton, Qt::NoModifier, point);
        if (QMenu* menu = view->ContextMenu(POPUP_ROOMHISTORY))
            menu->hide();
    }
};

} // namespace

TEST_F(TranslatedLines, TheOriginalIsOneStepAwayWithRoomTextOff) {
    CChatRoom& room = SpanishRoom();
    Receive(room, "hola");
    ASSERT_EQ(testsupport::PaneLines(room.history), Lines_t{"<bob says>\t{1}hola"});

    const QPoint line = LastLine(*room.history);
    EXPECT_EQ(ToolTipAt(*room.history, line), "Original: hola");
    // Below the last line there is no line to tell about.
    EXPECT_EQ(ToolTipAt(*room.history, QPoint(line.x(), line.y() + 200)), QString());

    EXPECT_FALSE(commands.Query(ID_COPY_ORIGINAL).enabled);
    RightClick(*room.history, line);
    EXPECT_TRUE(commands.Query(ID_COPY_ORIGINAL).enabled);
    EXPECT_FALSE(commands.Query(ID_RETRY_TRANSLATION).enabled);
    ASSERT_TRUE(commands.Run(ID_COPY_ORIGINAL));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hola");
}

TEST_F(TranslatedLines, AFailedLineIsMarkedAndTranslatedAgainInPlace) {
    CChatRoom& room = SpanishRoom();
    translator.SetFailure(TranslationErrorText(1722));
    Receive(room, "hola");
    Receive(room, "adiós");
    const std::string marker(CLineOrigin::kFailedMarker);
    ASSERT_EQ(testsupport::PaneLines(room.history),
              (Lines_t{"<bob says>\t" + marker + "hola", "<bob says>\t" + marker + "adiós"}));
    const QPoint last = LastLine(*room.history);
    EXPECT_TRUE(
        ToolTipAt(*room.history, last).startsWith("Not translated: Translation Error = 1722"));

    translator.SetFailure({});
    RightClick(*room.history, last);
    ASSERT_TRUE(commands.Query(ID_RETRY_TRANSLATION).enabled);
    ASSERT_TRUE(commands.Run(ID_RETRY_TRANSLATION));
    ASSERT_TRUE(Settled());
    // Only the line clicked changes; the one before it keeps its mark.
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (Lines_t{"<bob says>\t" + marker + "hola", "<bob says>\t{1}adiós"}));
    EXPECT_EQ(ToolTipAt(*room.history, LastLine(*room.history)), "Original: adiós");
}

TEST_F(TranslatedLines, EnglishLinesOfAMixedRoomAreNotSentForTranslation) {
    CChatRoom& room = SpanishRoom();
    Receive(room, "I think the meeting is at five tomorrow");
    Receive(room, "nos vemos mañana en la reunión de las cinco");
    Receive(room, "ok");
    EXPECT_EQ(testsupport::PaneLines(room.history),
              (Lines_t{"<bob says>\tI think the meeting is at five tomorrow",
                       "<bob says>\t{1}nos vemos mañana en la reunión de las cinco",
                       "<bob says>\t{1}ok"}));
    EXPECT_EQ(translator.Steps(),
              (Lines_t{"1:nos vemos mañana en la reunión de las cinco", "1:ok"}));
}

TEST_F(TranslatedLines, DetectIsTheLastRoomLanguageAndFollowsTheServerLock) {
    CChatRoom& room = Enter("#t");
    room.readLanguage = LanguageFrench;
    ASSERT_TRUE(commands.Run(ID_ROOM_LANG_DETECT));
    EXPECT_EQ(room.roomLanguage, LanguageDetect);
    EXPECT_EQ(commands.Query(ID_ROOM_LANG_DETECT).checked, true);
    Receive(room, "I think the meeting is at five tomorrow");
    // From English (no step of its own) into French.
    EXPECT_EQ(translator.Steps(), Lines_t{"2:I think the meeting is at five tomorrow"});
    room.languageFromServer = 1;
    EXPECT_FALSE(commands.Query(ID_ROOM_LANG_DETECT).enabled);
}

TEST_F(TranslatedLines, ThePreviewShowsWhatTheRoomWillReadAndEnterSendsTheText) {
    CChatRoom& room = SpanishRoom();
    auto* preview = view->findChild<CSendPreview*>(QStringLiteral("sendPreview"));
    ASSERT_NE(preview, nullptr);
    // Off until the user turns it on.
    EXPECT_EQ(commands.Query(ID_TRANSLATION_PREVIEW).checked, false);
    Type("hello");
    commands.UpdateAll();
    EXPECT_TRUE(preview->isHidden());

    ASSERT_TRUE(commands.Run(ID_TRANSLATION_PREVIEW));
    EXPECT_EQ(commands.Query(ID_TRANSLATION_PREVIEW).checked, true);
    EXPECT_FALSE(preview->isHidden());
    // The input box gives the preview its line.
    EXPECT_EQ(view->Input()->geometry().bottom() + 1, preview->geometry().top());
    Type("hello ");
    Type("hello there");
    ASSERT_TRUE(WaitFor([&] { return preview->toolTip() == "The room reads: {0}hello there"; }));
    // Typing pauses are waited for: the first texts were never translated, and the call ran
    // on a worker.
    const auto calls = translator.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "hello there");
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());

    QTest::keyClick(view->Input(), Qt::Key_Return);
    EXPECT_EQ(WaitSent(1), Lines_t{"PRIVMSG #t :{0}hello there"});
    EXPECT_TRUE(preview->text().isEmpty());

    // Typed in the room language: no preview line.
    room.inputLanguage = LanguageSpanish;
    commands.UpdateAll();
    EXPECT_TRUE(preview->isHidden());
}
