/*
 * A floating search bar at the top right of a conversation pane finds the typed text in the pane's
 * document and marks the matches as extra selections. Open shows the bar and attaches it to a pane
 * through Follow, which reserves room at the pane's top, watches its document and searches. Close
 * undoes all of that and gives focus back to the pane. Every search and step ends in Mark, which
 * updates the label and buttons, paints every match and scrolls the current one into view.
 * Document changes are gathered into one queued search, which keeps the current match where it
 * can.
 */
#include "FindBar.h"

#include "display/REdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Beyond this many matches only the count is shown and no more are marked.
constexpr int kMaxMatches = 2000;

// Background of every match but the current one.
QColor AllMatches() {
    return QColor(0xFF, 0xF1, 0x76);
}

// Background of the current match.
QColor CurrentMatchColor() {
    return QColor(0xFF, 0x96, 0x32);
}

// Flat tool button used for the previous, next and close controls.
QToolButton* MakeButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

CFindBar::CFindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("findText"));
    edit->setPlaceholderText(QStringLiteral("Find in conversation"));
    edit->setClearButtonEnabled(true);
    // Enter, the arrow keys and Escape in the text field are taken by eventFilter.
    edit->installEventFilter(this);
    caseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    status = new QLabel(this);
    // Wide enough for four-digit counts, so the label keeps its width as the numbers change.
    status->setMinimumWidth(
        status->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000")));
    previousButton =
        MakeButton(QStringLiteral("\u25B2"), QStringLiteral("Previous match (Shift+Enter)"), this);
    nextButton = MakeButton(QStringLiteral("\u25BC"), QStringLiteral("Next match (Enter)"), this);
    closeButton = MakeButton(QStringLiteral("\u2715"), QStringLiteral("Close (Esc)"), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(edit);
    layout->addWidget(status);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(caseBox);
    layout->addWidget(closeButton);
    // Each keystroke or case toggle searches the whole pane again.
    connect(edit, &QLineEdit::textChanged, this, &CFindBar::Search);
    connect(caseBox, &QCheckBox::toggled, this, &CFindBar::Search);
    connect(previousButton, &QToolButton::clicked, this, &CFindBar::FindPrevious);
    connect(nextButton, &QToolButton::clicked, this, &CFindBar::FindNext);
    connect(closeButton, &QToolButton::clicked, this, &CFindBar::Close);
    // Hidden until Open; Follow does nothing while the bar is hidden.
    hide();
}

void CFindBar::Open(QTextEdit* target) {
    if (!target) {
        Close();
        return;
    }
    show();
    raise();
    // Follow must come after show, since it returns early while the bar is hidden.
    Follow(target);
    edit->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the first keystroke replaces it.
    edit->selectAll();
}

void CFindBar::Close() {
    hide();
    matches.clear();
    current = -1;
    // With matches empty and current -1, Mark only clears the label and the pane's marks.
    Mark();
    // Stops watching the pane before it is forgotten; as a QPointer, pane is already null if the
    // pane was destroyed.
    QObject::disconnect(paneChanges);
    Reserve(false);
    if (pane)
        pane->setFocus(Qt::OtherFocusReason);
    pane = nullptr;
}

void CFindBar::Follow(QTextEdit* target) {
    if (isHidden())
        return;
    if (!target) {
        Close();
        return;
    }
    // A new pane first drops the old pane's marks and reserved room, since Mark and Reserve act on
    // whatever pane is current.
    if (target != pane) {
        matches.clear();
        current = -1;
        Mark();
        QObject::disconnect(paneChanges);
        Reserve(false);
        pane = target;
        Reserve(true);
        paneChanges = connect(pane->document(), &QTextDocument::contentsChanged, this,
                              &CFindBar::PaneChanged);
        Search();
    }
    // Placed again even for the same pane, whose size may have changed.
    Place();
}

void CFindBar::Reserve(bool on) {
    // Only a CREdit pane can reserve room; e.g. a bar 24 pixels high reserves 28. Other panes are
    // left as they are.
    if (auto* edit = qobject_cast<CREdit*>(pane.data()))
        edit->ReserveTop(on ? sizeHint().height() + 4 : 0);
}

void CFindBar::Place() {
    if (!pane || !parentWidget())
        return;
    const QPoint topLeft = pane->mapTo(parentWidget(), QPoint(0, 0));
    // Keeps the bar left of a visible scrollbar.
    const int scrollBar =
        pane->verticalScrollBar()->isVisible() ? pane->verticalScrollBar()->width() : 0;
    // The bar's preferred width, shrunk to fit the pane less the scrollbar and 4 pixels, and never
    // below 0.
    const int width = std::min(sizeHint().width(), std::max(0, pane->width() - scrollBar - 4));
    // Right-aligned 2 pixels inside the pane's right edge and 2 below its top, in the parent's
    // coordinates; e.g. pane x 10, width 400, scrollbar 16 and bar 300 give x 92.
    setGeometry(topLeft.x() + pane->width() - scrollBar - width - 2, topLeft.y() + 2, width,
                sizeHint().height());
    raise();
}

void CFindBar::Search() {
    matches.clear();
    current = -1;
    const QString text = edit->text();
    if (pane && !text.isEmpty()) {
        const QTextDocument::FindFlags flags =
            caseBox->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
        // Each find starts after the previous match, so matches never overlap and come in document
        // order.
        QTextCursor found = pane->document()->find(text, 0, flags);
        // Collects at most kMaxMatches cursors.
        while (!found.isNull() && matches.size() < kMaxMatches) {
            matches.append(found);
            found = pane->document()->find(text, found, flags);
        }
        // The newest match first: a conversation is read from its end.
        current = matches.isEmpty() ? -1 : int(matches.size()) - 1;
    }
    Mark();
}

void CFindBar::PaneChanged() {
    // Any number of changes before the queued call runs lead to a single refresh.
    if (refreshPosted || isHidden())
        return;
    refreshPosted = true;
    // Queued so the search runs after the current burst of edits, once the document has settled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPosted = false;
            if (isHidden() || !pane)
                return;
            // The current match keeps its place when it is still there.
            const int at = CurrentCursor().isNull() ? -1 : CurrentCursor().selectionStart();
            Search();
            for (int i = 0; i < matches.size() && at >= 0; ++i)
                if (matches[i].selectionStart() == at)
                    current = i;
            Mark();
        },
        Qt::QueuedConnection);
}

void CFindBar::FindNext() {
    Step(1);
}

void CFindBar::FindPrevious() {
    Step(-1);
}

void CFindBar::Step(int delta) {
    if (matches.isEmpty())
        return;
    const int count = int(matches.size());
    // With no current match, the first step lands on 0 in either direction; otherwise it wraps,
    // e.g. 5 matches, current 0 and delta -1 give ((-1 % 5) + 5) % 5 = 4.
    current = ((current < 0 ? 0 : current + delta) % count + count) % count;
    Mark();
}

QTextCursor CFindBar::CurrentCursor() const {
    // A negative or out-of-range index gives a null cursor.
    return current >= 0 && current < matches.size() ? matches[current] : QTextCursor();
}

void CFindBar::Mark() {
    ShowStatus();
    if (!pane)
        return;
    // This list replaces all of the pane's extra selections at once.
    QList<QTextEdit::ExtraSelection> marks;
    for (int i = 0; i < matches.size(); ++i) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = matches[i];
        mark.format.setBackground(i == current ? CurrentMatchColor() : AllMatches());
        marks.append(mark);
    }
    pane->setExtraSelections(marks);
    const QTextCursor shown = CurrentCursor();
    if (shown.isNull())
        return;
    // Scrolled into view without moving the pane's own caret, which marks where lines go.
    const QRect at = pane->cursorRect(shown);
    QScrollBar* bar = pane->verticalScrollBar();
    const int viewHeight = pane->viewport()->height();
    // Scrolls only when the match is partly outside the viewport, and then centres it; e.g. a
    // match centred at y 710 in a 400-pixel view moves the scrollbar by 510.
    if (at.top() < 0 || at.bottom() > viewHeight)
        bar->setValue(bar->value() + at.center().y() - viewHeight / 2);
}

void CFindBar::ShowStatus() {
    // With no text, the label is blank and the field keeps the bar's base colour.
    const bool searching = !edit->text().isEmpty();
    if (!searching)
        status->clear();
    else if (matches.isEmpty())
        status->setText(QStringLiteral("No matches"));
    else
        status->setText(QStringLiteral("%1 of %2").arg(current + 1).arg(matches.size()));
    QPalette palette = edit->palette();
    // A tinted field shows that the text has no match; otherwise the bar's own base colour is
    // used.
    palette.setColor(QPalette::Base, searching && matches.isEmpty()
                                         ? QColor(0xFF, 0xD6, 0xD6)
                                         : this->palette().color(QPalette::Base));
    edit->setPalette(palette);
    previousButton->setEnabled(!matches.isEmpty());
    nextButton->setEnabled(!matches.isEmpty());
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Keys handled here return true, so the line edit never sees them.
            shift ? FindPrevious() : FindNext();
            return true;
        case Qt::Key_Down:
            FindNext();
            return true;
        case Qt::Key_Up:
            FindPrevious();
            return true;
        case Qt::Key_Escape:
            Close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
