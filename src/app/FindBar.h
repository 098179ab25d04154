#pragma once

#include <QList>
#include <QPointer>
#include <QTextCursor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

// The find bar over the current conversation pane (Ctrl+F): the pane is searched as the user
// types, ignoring case unless asked, every match is marked and the current one is marked
// brighter and scrolled into view; Enter and Down go to the next match, Shift+Enter and Up to
// the previous one, both wrapping round; Escape closes the bar and removes the marks. The text
// searched is the pane's own: translated lines and room-text lines alike.
class CFindBar : public QWidget {
    Q_OBJECT

public:
    explicit CFindBar(QWidget* parent);

    // Shows the bar over the pane (none on the room list: the bar then closes).
    void Open(QTextEdit* pane);
    void Close();
    // The pane the bar searches now; the search follows the view to another pane.
    void Follow(QTextEdit* pane);
    void FindNext();
    void FindPrevious();

    int MatchCount() const { return int(matches.size()); }
    // Index of the current match, -1 when there is none.
    int CurrentMatch() const { return current; }
    QTextCursor CurrentCursor() const;
    QLineEdit* Edit() const { return edit; }
    QCheckBox* CaseBox() const { return caseBox; }
    QLabel* Status() const { return status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search();
    // New lines or trimmed ones: searched again once the burst is over.
    void PaneChanged();
    void Step(int delta);
    void Mark();
    // Keeps the top of the pane free for the bar while it is over it, or gives it back.
    void Reserve(bool on);
    void Place();
    void ShowStatus();

    QPointer<QTextEdit> pane;
    QLineEdit* edit = nullptr;
    QCheckBox* caseBox = nullptr;
    QLabel* status = nullptr;
    QToolButton* previousButton = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* closeButton = nullptr;
    QList<QTextCursor> matches;
    int current = -1;
    bool refreshPosted = false;
    QMetaObject::Connection paneChanges;
};
