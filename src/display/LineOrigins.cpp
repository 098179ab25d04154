#include "display/LineOrigins.h"

#include "display/History.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

CLineOrigins::CLineOrigins(CHistory& pane) : QObject(&pane), pane(pane), viewport(pane.viewport()) {
    setObjectName(QStringLiteral("lineOrigins"));
    viewport->installEventFilter(this);
}

CLineOrigins& CLineOrigins::Of(CHistory& pane) {
    if (CLineOrigins* found = Find(pane))
        return *found;
    return *new CLineOrigins(pane);
}

CLineOrigins* CLineOrigins::Find(const CHistory& pane) {
    return pane.findChild<CLineOrigins*>(QString(), Qt::FindDirectChildrenOnly);
}

void CLineOrigins::AttachToLastLine(std::unique_ptr<CLineOrigin> origin,
                                    const std::string& shownText) {
    QTextDocument* document = pane.document();
    // A line ends with its paragraph break; its text lies just before it.
    const int length = int(QString::fromStdString(shownText).size());
    const int end = document->characterCount() - 2;
    const int start = std::max(0, end - length);
    QTextBlock block = document->findBlock(start);
    if (!block.isValid())
        return;
    origin->textTail = block.position() + block.length() - 1 - start;
    origin->textLength = end - start;
    origin->serial = nextSerial++;
    block.setUserData(origin.release());
}

QTextBlock CLineOrigins::BlockAt(const QPoint& viewportPoint) const {
    const QPointF inDocument(viewportPoint.x() + pane.horizontalScrollBar()->value(),
                             viewportPoint.y() + pane.verticalScrollBar()->value());
    const QTextBlock block = pane.cursorForPosition(viewportPoint).block();
    const QRectF box = pane.document()->documentLayout()->blockBoundingRect(block);
    return box.contains(inDocument) ? block : QTextBlock();
}

const CLineOrigin* CLineOrigins::At(const QPoint& viewportPoint) const {
    return CLineOrigin::Of(BlockAt(viewportPoint));
}

QTextBlock CLineOrigins::FindLine(std::uint64_t serial) const {
    if (serial == 0)
        return {};
    // Newest first: the line asked about is usually near the end.
    for (QTextBlock block = pane.document()->lastBlock(); block.isValid();
         block = block.previous()) {
        const CLineOrigin* origin = CLineOrigin::Of(block);
        if (origin && origin->serial == serial)
            return block;
        if (origin && origin->serial < serial)
            break;
    }
    return {};
}

const CLineOrigin* CLineOrigins::Clicked() const {
    return CLineOrigin::Of(FindLine(clicked));
}

bool CLineOrigins::Replace(std::uint64_t serial, const std::string& text,
                           const std::function<void(CLineOrigin&)>& update) {
    QTextBlock block = FindLine(serial);
    CLineOrigin* origin = CLineOrigin::Of(block);
    if (!origin)
        return false;
    // A trim that took part of the text itself leaves nothing sure to replace.
    if (origin->textTail > block.length() - 1)
        return false;
    const QString shown = QString::fromStdString(text);
    QTextCursor cursor(pane.document());
    const int start = block.position() + block.length() - 1 - origin->textTail;
    cursor.setPosition(start);
    cursor.setPosition(start + origin->textLength, QTextCursor::KeepAnchor);
    // The line's own style, as the text it replaces had it.
    QTextCursor style(pane.document());
    style.setPosition(start + 1);
    cursor.insertText(shown, style.charFormat());
    origin->textLength = int(shown.size());
    const qsizetype lineEnd = shown.indexOf(u'\n');
    origin->textTail = int(lineEnd < 0 ? shown.size() : lineEnd);
    if (update)
        update(*origin);
    return true;
}

bool CLineOrigins::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the viewport kept at the start: the filter still sees the viewport's last
    // events while the pane is being destroyed, when the pane can no longer be asked.
    if (watched != viewport)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QTextBlock block = BlockAt(help->pos());
        const CLineOrigin* origin = CLineOrigin::Of(block);
        const QString tip = origin ? origin->ToolTip() : QString();
        // Other lines keep whatever tip the pane gives them.
        if (tip.isEmpty())
            return QObject::eventFilter(watched, event);
        // The tip goes as soon as the mouse leaves the line.
        const QRectF box = pane.document()->documentLayout()->blockBoundingRect(block).translated(
            -pane.horizontalScrollBar()->value(), -pane.verticalScrollBar()->value());
        QToolTip::showText(help->globalPos(), tip, pane.viewport(), box.toAlignedRect());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            const CLineOrigin* origin = At(press->position().toPoint());
            clicked = origin ? origin->serial : 0;
        }
    }
    return QObject::eventFilter(watched, event);
}
