#pragma once

#include <QWidget>

#include <string>

class QTabBar;

// The tab strip of the chat view (window 5001): a row of tabs along its top edge, one per pane,
// and the panes themselves as its children below the tabs. Each tab shows one of six images:
// 0 nothing new, 1 a private message was logged, 2 new text, 3 a whisper, 4 an action,
// 5 the room list.
class CRoomsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kImageCount = 6;
    // Height of the row of tabs; the panes start just below it.
    static constexpr int kTabRowHeight = 24;

    explicit CRoomsTab(QWidget* parent = nullptr);

    // Inserts a tab at index with the text framed by one blank on each side.
    void InsertTab(int index, const std::string& text, int image);
    void RemoveTab(int index);
    int Count() const;
    // The label without its framing blanks.
    std::string TabText(int index) const;
    void SetTabText(int index, const std::string& text);
    int TabImage(int index) const;
    void SetTabImage(int index, int image);

    int CurrentIndex() const;
    // Selects a tab; selectionChanged follows whenever the selection moves.
    void SetCurrentIndex(int index);

    QTabBar* TabBar() const { return tabBar; }

signals:
    void SelectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabBar* tabBar;
};
