#include "ConversationLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace {

// Far beyond any pane; keeps positions exact in double precision over a very long session.
constexpr qreal kRenormalizeAt = 1e7;

} // namespace

CConversationLayout::CConversationLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document) {}

qreal CConversationLayout::Height(const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return last.y() + last.height();
}

qreal CConversationLayout::Top(const QTextBlock& block) const {
    return block.layout()->position().y() - origin;
}

void CConversationLayout::Place(const QTextBlock& block, qreal top) const {
    block.layout()->setPosition(QPointF(document()->documentMargin(), top + origin));
}

qreal CConversationLayout::LayoutBlock(const QTextBlock& block) const {
    QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    option.setTabs(format.tabPositions());
    option.setAlignment(format.alignment());
    layout->setTextOption(option);

    const qreal margin = document()->documentMargin();
    const qreal available =
        width > 0
            ? std::max<qreal>(1, width - 2 * margin - format.leftMargin() - format.rightMargin())
            : qreal(INT_MAX);
    qreal y = 0;
    bool first = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal indent = first ? format.textIndent() : 0;
        line.setLineWidth(std::max<qreal>(1, available - indent));
        line.setPosition(QPointF(format.leftMargin() + indent, y));
        y += line.height();
        first = false;
    }
    layout->endLayout();
    return y;
}

bool CConversationLayout::Deferred(int from, int charsRemoved, int charsAdded) {
    if (pendingFrom < 0)
        return false;
    if (from >= pendingFrom)
        return true;
    // A change that reaches the waiting paragraphs joins them.
    if (from + charsRemoved >= pendingFrom) {
        DeferFrom(from);
        return true;
    }
    pendingFrom += charsAdded - charsRemoved;
    return false;
}

void CConversationLayout::DeferFrom(int position) {
    const QTextBlock block = document()->findBlock(position);
    pendingFrom = block.isValid() ? block.position() : document()->lastBlock().position();
    PostLayout();
}

void CConversationLayout::PostLayout() {
    if (layoutPosted)
        return;
    layoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            layoutPosted = false;
            if (hold && hold()) {
                PostLayout();
                return;
            }
            LayOutPending();
        },
        Qt::QueuedConnection);
}

void CConversationLayout::LayOutFront() {
    // The waiting paragraphs start at the top: the first one is laid out with them.
    if (!std::exchange(frontPending, false) || pendingFrom == 0)
        return;
    const QTextDocument* doc = document();
    const QTextBlock first = doc->begin();
    LayoutBlock(first);
    const QTextBlock after = first.next();
    if (!after.isValid() || (pendingFrom >= 0 && after.position() >= pendingFrom)) {
        Place(first, doc->documentMargin());
        return;
    }
    // Everything after it stays in place; the origin moves.
    Place(first, Top(after) - Height(first));
    origin += Top(first) - doc->documentMargin();
}

void CConversationLayout::LayOutPending() {
    if (pendingFrom < 0 && !frontPending)
        return;
    LayOutFront();
    if (pendingFrom >= 0) {
        QTextDocument* doc = document();
        QTextBlock first = doc->findBlock(std::exchange(pendingFrom, -1));
        if (!first.isValid())
            first = doc->lastBlock();
        const QTextBlock before = first.previous();
        qreal top = before.isValid() ? Top(before) + Height(before) : doc->documentMargin();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            LayoutBlock(block);
            Place(block, top);
            top += Height(block);
        }
    }
    if (std::abs(origin) > kRenormalizeAt)
        Renormalize();
    UpdateSize();
    if (!drawingWhole)
        emit update();
}

void CConversationLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const qreal pageWidth = doc->pageSize().width();
    if (pageWidth != width) {
        width = pageWidth;
        DeferFrom(0);
        return;
    }
    if (Deferred(from, charsRemoved, charsAdded))
        return;
    QTextBlock first = doc->findBlock(from);
    if (!first.isValid())
        first = doc->lastBlock();
    QTextBlock last = doc->findBlock(std::min(from + charsAdded, doc->characterCount() - 1));
    if (!last.isValid() || last.blockNumber() < first.blockNumber())
        last = first;
    // A trim that cuts the oldest paragraph reports the change up to the start of the next one,
    // which is unchanged when it still holds its lines.
    if (!first.previous().isValid() && last == first.next() &&
        last.position() == from + charsAdded && last.layout()->lineCount() > 0)
        last = first;
    const QTextBlock after = last.next();
    // Text added at the end, or next to the waiting paragraphs, is laid out with them.
    if (!after.isValid() || (pendingFrom >= 0 && after.position() >= pendingFrom)) {
        DeferFrom(first.position());
        return;
    }

    const QTextBlock before = first.previous();
    if (!before.isValid() && first == last) {
        // The oldest paragraph changed (a trim cut it): it waits for the end of the pass too,
        // where a later trim may have taken it away.
        frontPending = true;
        PostLayout();
        return;
    }
    if (before.isValid())
        LayOutFront();
    else
        frontPending = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        LayoutBlock(block);
        if (block == last)
            break;
    }

    const qreal margin = doc->documentMargin();
    if (!before.isValid()) {
        // The oldest text changed: keep everything after it in place and move the origin.
        qreal bottom = Top(after);
        for (QTextBlock block = last; block.isValid(); block = block.previous()) {
            bottom -= Height(block);
            Place(block, bottom);
            if (block == first)
                break;
        }
        origin += Top(first) - margin;
    } else {
        qreal top = Top(before) + Height(before);
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            Place(block, top);
            top += Height(block);
            if (block == last)
                break;
        }
        // A change in the middle moves what follows it, up to the paragraphs still waiting.
        if (top != Top(after)) {
            const qreal shift = top - Top(after);
            for (QTextBlock block = after; block.isValid(); block = block.next()) {
                if (pendingFrom >= 0 && block.position() >= pendingFrom)
                    break;
                Place(block, Top(block) + shift);
            }
        }
    }
    if (std::abs(origin) > kRenormalizeAt)
        Renormalize();
    UpdateSize();
    emit update();
}

void CConversationLayout::Renormalize() {
    const qreal shift = origin;
    origin = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        layout->setPosition(layout->position() - QPointF(0, shift));
    }
}

void CConversationLayout::UpdateSize() {
    // The size is found once the waiting paragraphs are laid out.
    if (pendingFrom >= 0 || frontPending)
        return;
    const QTextBlock last = document()->lastBlock();
    const qreal height = Top(last) + Height(last) + document()->documentMargin();
    const QSizeF now(std::max<qreal>(0, width), height);
    if (now == size)
        return;
    size = now;
    // The size is always current, but the pane's scroll bars follow it once per pass of the event
    // loop: a burst of lines would otherwise reset their range and repaint them at every line.
    if (sizePending)
        return;
    sizePending = true;
    PostSizeFlush();
}

void CConversationLayout::PostSizeFlush() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!sizePending)
                return;
            if (hold && hold())
                PostSizeFlush();
            else
                FlushSize();
        },
        Qt::QueuedConnection);
}

QSizeF CConversationLayout::documentSize() const {
    Settle();
    return size;
}

void CConversationLayout::FlushSize() {
    LayOutPending();
    if (!sizePending)
        return;
    sizePending = false;
    emit documentSizeChanged(size);
}

QTextBlock CConversationLayout::BlockAt(qreal y) const {
    Settle();
    const QTextDocument* doc = document();
    int low = 0;
    int high = doc->blockCount() - 1;
    // The last paragraph whose top is at or above y.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (Top(doc->findBlockByNumber(middle)) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return doc->findBlockByNumber(low);
}

void CConversationLayout::draw(QPainter* painter, const PaintContext& context) {
    // What waits is laid out before it is drawn. When this paint covers the whole pane it shows
    // that layout everywhere, and asking for another paint of the pane from inside this one would
    // only repeat it in the next pass, and lay out the lines that arrived meanwhile there, and so
    // on for as long as lines keep coming.
    const QPaintDevice* device = paintDevice();
    drawingWhole = !context.clip.isValid() || (device && context.clip.width() >= device->width() &&
                                               context.clip.height() >= device->height());
    LayOutPending();
    drawingWhole = false;
    const QRectF clip =
        context.clip.isValid() ? context.clip : QRectF(0, 0, size.width(), size.height());
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    const QPointF offset(0, -origin);
    for (QTextBlock block = BlockAt(clip.top()); block.isValid(); block = block.next()) {
        if (Top(block) > clip.bottom())
            break;
        QTextLayout* layout = block.layout();
        const int start = block.position();
        const int end = start + block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            const int from = std::max(selection.cursor.selectionStart(), start);
            const int to = std::min(selection.cursor.selectionEnd(), end);
            if (from < to)
                selections.append({from - start, to - from, selection.format});
        }
        layout->draw(painter, offset, selections, clip);
        if (context.cursorPosition >= start && context.cursorPosition < end)
            layout->drawCursor(painter, offset, context.cursorPosition - start, 1);
    }
    painter->restore();
}

int CConversationLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    const QTextBlock block = BlockAt(point.y());
    if (!block.isValid())
        return -1;
    const QTextLayout* layout = block.layout();
    const qreal y = point.y() - Top(block);
    const qreal x = point.x() - layout->position().x();
    if (y < 0)
        return accuracy == Qt::ExactHit ? -1 : block.position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (y < line.y() + line.height() || i == layout->lineCount() - 1) {
            if (accuracy == Qt::ExactHit && (y >= line.y() + line.height() || x < line.x() ||
                                             x > line.x() + line.naturalTextWidth()))
                return -1;
            return block.position() + line.xToCursor(x);
        }
    }
    return block.position();
}

QRectF CConversationLayout::frameBoundingRect(QTextFrame* frame) const {
    Settle();
    if (frame != document()->rootFrame())
        return {};
    return QRectF(QPointF(0, 0), size);
}

QRectF CConversationLayout::blockBoundingRect(const QTextBlock& block) const {
    Settle();
    if (!block.isValid() || !block.layout())
        return {};
    const QTextLayout* layout = block.layout();
    const qreal margin = document()->documentMargin();
    return QRectF(layout->position().x(), Top(block), std::max<qreal>(0, width - 2 * margin),
                  Height(block));
}
