#pragma once

#include <QAbstractTextDocumentLayout>

class QTextBlock;

// The layout of a conversation pane. Lines are only added at the end and removed from the
// start, so every paragraph keeps its place once laid out: a change lays out only the paragraphs
// it touches and moves nothing else. Removing the oldest text shifts the whole pane by moving
// one origin instead of every paragraph, which keeps each append cheap however long the pane.
// Paragraph positions are kept in each paragraph's QTextLayout, relative to that origin.
class CConversationLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit CConversationLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return size; }
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Reports a size change that is still waiting for the event loop, now.
    void FlushSize();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Breaks the paragraph into lines for the current width; returns its height.
    qreal LayoutBlock(const QTextBlock& block) const;
    static qreal Height(const QTextBlock& block);
    // Top of a paragraph in the pane's coordinates.
    qreal Top(const QTextBlock& block) const;
    void Place(const QTextBlock& block, qreal top) const;
    // The paragraph that covers y, the first or last one when y lies outside the text.
    QTextBlock BlockAt(qreal y) const;
    void UpdateSize();
    // Moves every paragraph so that the origin is 0 again.
    void Renormalize();

    qreal width = 0;
    qreal origin = 0;
    QSizeF size;
    bool sizePending = false;
};
