#pragma once

#include <QAbstractTextDocumentLayout>

#include <functional>

class QTextBlock;

// The layout of a conversation pane. Lines are only added at the end and removed from the
// start, so every paragraph keeps its place once laid out: a change lays out only the paragraphs
// it touches and moves nothing else. Removing the oldest text shifts the whole pane by moving
// one origin instead of every paragraph, which keeps each append cheap however long the pane.
// Paragraph positions are kept in each paragraph's QTextLayout, relative to that origin.
// Lines added at the end are laid out once per pass of the event loop, or as soon as anything
// asks where text is: in a burst, lines that a trim removes within the same pass are never laid
// out at all.
class CConversationLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit CConversationLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Lays out the lines still waiting for the end of the pass and reports a size change that
    // is still waiting for the event loop, now.
    void FlushSize();
    // Lays out the lines still waiting for the end of the pass.
    void LayOutPending();
    // While this answers true, the end of a pass leaves the waiting lines for a later pass (a
    // query still lays them out at once).
    void SetHold(std::function<bool()> holds) { hold = std::move(holds); }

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
    // Leaves the paragraphs from the one at position on to the end of the pass.
    void DeferFrom(int position);
    void PostLayout();
    // Reports the size to the scroll bars in a coming pass.
    void PostSizeFlush();
    // Lays out the first paragraph when a change to it is still waiting.
    void LayOutFront();
    // Keeps the waiting paragraphs' start in step with a change; true when the change is left to
    // the pass's layout.
    bool Deferred(int from, int charsRemoved, int charsAdded);
    // The const queries see the text laid out as it is now.
    void Settle() const { const_cast<CConversationLayout*>(this)->LayOutPending(); }

    qreal width = 0;
    qreal origin = 0;
    QSizeF size;
    bool sizePending = false;
    // Start of the first paragraph not laid out yet (every one after it waits too), -1 for none.
    int pendingFrom = -1;
    // The first paragraph waits too, to be placed just above the second one.
    bool frontPending = false;
    bool layoutPosted = false;
    // A paint of the whole pane is under way.
    bool drawingWhole = false;
    std::function<bool()> hold;
};
