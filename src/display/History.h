#pragma once

#include "REdit.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <string>

// A read-only conversation pane: the server pane of the view and the conversation pane of every
// room. The user can select and copy its text but never type into it.
class CHistory : public CREdit {
    Q_OBJECT

public:
    // Positions of the pane's context sub-menus in menu 134.
    static constexpr int kPopupHistory = 0;
    static constexpr int kPopupRoomHistory = 4;

    using Clock = std::function<QDateTime()>;
    // Asks the user for the file to save to; an empty name means the user cancelled.
    using FileChooser = std::function<QString()>;

    explicit CHistory(const CChatSettings& settings, QWidget* parent = nullptr);

    // Appends one message line from sender, read from the live settings at this moment; its time
    // is `when` when valid (the server's time of the line), else the pane's clock.
    void AddMessageLine(const std::string& sender, int type, const std::string& text,
                        const std::string& recipient, const QDateTime& when = {});

    // Removes all text.
    void Clear();
    // Saves the pane's plain text to a file the user chooses; the name may end in ".rtf" but the
    // content is plain text. Any failure ends the save silently and leaves no partial file.
    void SaveConversation(const FileChooser& chooseFile = {});
    // Writes the plain text to path through a temporary file; returns whether it was written.
    bool WriteConversation(const QString& path);

    // The Save As dialog of the conversation: "*.rtf", asking before it overwrites a file.
    QString AskSaveFileName();

    int PopupIndex() const { return popupIndex; }
    void SetPopupIndex(int index) { popupIndex = index; }

    // The source of the time in date and time prefixes; the wall clock unless a test sets one.
    void SetClock(Clock clock);

signals:
    // A right click asks for sub-menu popupIndex of menu 134 at a point on the screen.
    void ContextMenuRequested(int popupIndex, const QPoint& globalPos);
    // A click on an address in the conversation (not a drag that selects text).
    void LinkActivated(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int popupIndex = kPopupHistory;
    // Where the left button went down on a link, for telling a click from a selecting drag.
    QString pressedLink;
    Clock clock;
};
