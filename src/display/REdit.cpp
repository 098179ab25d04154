#include "REdit.h"

#include "ConversationLayout.h"
#include "DisplayFormats.h"
#include "LineFormat.h"
#include "LinkDetector.h"
#include "QtColors.h"

#include "chattypes/ReceiveBacklog.h"
#include "settings/ChatSettings.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// How long a pane may go unsettled while received lines keep waiting: ten views a second still
// show a flood moving, and each one lays out only the lines that are left in the pane.
constexpr qint64 kBurstHoldMs = 100;

} // namespace

CREdit::CREdit(const CChatSettings& liveSettings, QWidget* parent)
    : QTextEdit(parent), settings(liveSettings) {
    CDisplayFormats::Shared().Rebuild(settings);
    setAcceptRichText(false);
    // Scripts that need shaping still get it; plain Latin text is laid out without kerning and
    // ligatures, as a rich-edit control draws it, at a fraction of the cost.
    QFont font = document()->defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    document()->setDefaultFont(font);
    // Paragraphs run left to right, as the line layout with its left indents expects; text in
    // a right-to-left script is still ordered correctly inside them. A fixed direction also
    // spares the layout from scanning every paragraph for its first strong character.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    // Beyond the explicit stops, tabs go to every half inch, as in a rich-edit control.
    option.setTabStopDistance(CDisplayFormats::TwipsToPixels(kDefaultTabTwips));
    document()->setDefaultTextOption(option);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::StyledPanel);
}

int CREdit::TextLength() const {
    return document()->characterCount() - 1;
}

int CREdit::Trim() {
    if (TextLength() <= kTrimThreshold)
        return 0;
    QTextDocument* doc = document();
    int count = kTrimCount;
    // Never leave half of a surrogate pair behind.
    if (doc->characterAt(count).isLowSurrogate())
        ++count;
    QTextCursor cursor(doc);
    // The paragraph cut in the middle keeps its own layout, not that of the first paragraph.
    const QTextBlock cut = doc->findBlock(count);
    const QTextBlockFormat cutFormat = cut.blockFormat();
    const bool cutsParagraph = cut.position() < count;
    // Deleting and restoring the layout in one edit moves the pane's lines only once.
    cursor.beginEditBlock();
    cursor.setPosition(count, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (cutsParagraph)
        cursor.setBlockFormat(cutFormat);
    cursor.endEditBlock();
    return count;
}

QTextCursor CREdit::BeginEditAtEnd() {
    // Placing a cursor outside an edit block asks the layout where its line is on screen, which
    // would lay out the lines appended before at once.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(TextLength());
    return cursor;
}

int CREdit::InsertAtEnd(const QString& text) {
    QTextCursor cursor = BeginEditAtEnd();
    const int start = InsertAtEnd(text, cursor.charFormat());
    cursor.endEditBlock();
    return start;
}

int CREdit::InsertAtEnd(const QString& text, const QTextCharFormat& format) {
    QTextCursor cursor = BeginEditAtEnd();
    const int start = cursor.position();
    cursor.insertText(text, format);
    cursor.endEditBlock();
    emit TextAppended(text);
    return start;
}

void CREdit::ApplyStyle(int from, int to, int style) {
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(CDisplayFormats::Shared().CharFormat(style));
}

void CREdit::MarkLinks(int from, int to) {
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const QString text = range.selectedText();
    if (!CLinkDetector::MayHoldLink(text))
        return;
    for (const CLinkDetector::Link& link : CLinkDetector::Find(text)) {
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.url);
        format.setFontUnderline(true);
        format.setForeground(palette().color(QPalette::Link));
        MarkRange(from + int(link.start), from + int(link.start + link.length), format);
    }
}

void CREdit::MarkRange(int from, int to, const QTextCharFormat& format) {
    to = std::clamp(to, 0, TextLength());
    // The line break that closes the range keeps its format: the next append takes the format
    // found at the end, and the mark must not spread to the lines after it.
    if (to > from && document()->characterAt(to - 1) == QChar::ParagraphSeparator)
        --to;
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(from, 0, to));
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

void CREdit::MoveCaret(int position) {
    QTextCursor caret = textCursor();
    position = std::clamp(position, 0, TextLength());
    // A caret at the end moves along with the text inserted there.
    if (caret.position() == position && !caret.hasSelection())
        return;
    caret.setPosition(position);
    if (autoVScroll) {
        // Scrolling the caret into view needs the scroll range of the text as it is now.
        FlushLayoutSize();
        setTextCursor(caret);
        return;
    }
    // Without automatic scrolling the view stays where it is while the caret moves.
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    setTextCursor(caret);
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
}

void CREdit::AppendRaw(const std::string& text) {
    Trim();
    MoveCaret(InsertAtEnd(QString::fromStdString(text)));
}

void CREdit::AppendStyled(int style, const std::string& text) {
    Trim();
    const int start = InsertAtEnd(QString::fromStdString(text));
    const int end = TextLength();
    ApplyStyle(start, end, style);
    FinishAppend(end);
}

void CREdit::AppendLine(int type, const std::string& header, const std::string& text) {
    AppendComposed(LayoutLine(type, header, text, WrapModeOf(settings.format)));
}

void CREdit::AppendComposed(const CComposedLine& line) {
    // The pieces go in together, in the line's style, in one edit block: the new line is laid
    // out once, and the document is changed once instead of once per piece and once more for
    // the style. The text is only cut into runs where a trim has to come first, at the same
    // places as when every piece is appended on its own. A trim is kept out of the edit block:
    // joined with the append, the changed range would span the whole pane and every line in it
    // would be laid out again.
    QTextCursor cursor = BeginEditAtEnd();
    QTextCharFormat format = cursor.charFormat();
    format.merge(CDisplayFormats::Shared().CharFormat(line.style));
    int lineStart = TextLength();
    QString run;
    // Whether any address may be in the line: the text it leaves in the pane is a part of this.
    bool mayHoldLink = false;
    QString tail;
    // Where each paragraph format goes: the run's length before its piece, and the format.
    std::vector<std::pair<int, int>> paragraphs;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        const int start = InsertAtEnd(run, format);
        for (const auto& [offset, paragraphFormat] : paragraphs) {
            QTextCursor at(document());
            at.setPosition(start + offset);
            CDisplayFormats::Shared().ApplyParagraph(at, paragraphFormat);
        }
        run.clear();
        paragraphs.clear();
    };
    for (const CLinePiece& piece : line.pieces) {
        const QString text = QString::fromStdString(piece.text);
        if (TextLength() + DocumentLength(run) > kTrimThreshold) {
            flush();
            cursor.endEditBlock();
            // A trim while the line is being built moves its start with the rest of the text.
            lineStart = std::max(0, lineStart - Trim());
            cursor.beginEditBlock();
        } else if (run.endsWith(u'\r') && text.startsWith(u'\n')) {
            // Apart, they are two line breaks; together they would be read as one.
            flush();
        }
        if (piece.paragraphFormat >= 0)
            paragraphs.emplace_back(DocumentLength(run), piece.paragraphFormat);
        run += text;
        // An address may also start in one piece and go on in the next.
        tail += text;
        mayHoldLink = mayHoldLink || CLinkDetector::MayHoldLink(tail);
        tail = tail.right(2);
    }
    flush();
    const int end = TextLength();
    if (mayHoldLink)
        MarkLinks(lineStart, end);
    lastLineStart = lineStart;
    cursor.endEditBlock();
    FinishAppend(end);
}

int CREdit::DocumentLength(const QString& text) {
    // A line break written as CR LF becomes one paragraph break.
    return int(text.size() - text.count(QStringLiteral("\r\n")));
}

void CREdit::FinishAppend(int caret) {
    MoveCaret(caret);
    if (!scrollLock)
        ++pendingScrolls;
    // The scroll bars and the view catch up once per pass of the event loop, so a burst of lines
    // costs one scroll and one repaint instead of one per line.
    PostSettle();
}

void CREdit::FlushLayoutSize() {
    if (auto* layout = qobject_cast<CConversationLayout*>(document()->documentLayout()))
        layout->FlushSize();
}

bool CREdit::HoldsForBurst() const {
    return settled.isValid() && !settled.hasExpired(kBurstHoldMs) &&
           CReceiveBacklog::LinesWaiting();
}

void CREdit::PostSettle() {
    if (settlePosted)
        return;
    settlePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!settlePosted)
                return;
            settlePosted = false;
            if (HoldsForBurst())
                PostSettle();
            else
                SettleView();
        },
        Qt::QueuedConnection);
}

void CREdit::SettleView() {
    settlePosted = false;
    settled.start();
    FlushLayoutSize();
    const int scrolls = std::exchange(pendingScrolls, 0);
    if (scrolls == 0 || scrollLock)
        return;
    // Appended one by one, the first append steps a pane at its top by one line and every later
    // one goes to the end.
    ScrollToEnd();
    if (scrolls > 1)
        ScrollToEnd();
}

void CREdit::ScrollToEnd() {
    if (scrollLock)
        return;
    FlushLayoutSize();
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() == 0) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    // Stepping line by line ends at the limit; going there at once gives the same view.
    bar->setValue(bar->maximum());
}

void CREdit::ToggleScrollLock() {
    scrollLock = !scrollLock;
    autoVScroll = !scrollLock;
}

void CREdit::SetBackgroundColor(ColorRef color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    setPalette(palette);
}
