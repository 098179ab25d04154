#pragma once

#include <QIcon>
#include <QObject>

class QSystemTrayIcon;
class QWidget;

// The icon in the desktop's system tray, when the desktop has a tray: the program's icon with
// the number of unread messages on it, and a click that brings the window back. Where there is
// no tray there is no icon and nothing else changes.
class CUnreadTray : public QObject {
    Q_OBJECT

public:
    // The window must outlive the tray icon.
    explicit CUnreadTray(QWidget& window);

    void SetUnread(int count);
    int Unread() const { return unread; }
    bool Shown() const { return icon != nullptr; }
    QString ToolTip() const;

    // The program's icon with count drawn on it; the plain icon for 0.
    static QIcon BadgeIcon(const QIcon& base, int count);

private:
    void RaiseWindow();

    QWidget& window;
    QSystemTrayIcon* icon = nullptr;
    int unread = 0;
};
