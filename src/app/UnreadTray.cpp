/*
 * Shows the unread-message count on a system-tray icon and lets a click on that icon bring the
 * main window back. The constructor creates the icon only when the desktop has a tray. SetUnread
 * records the count, then redraws the icon through BadgeIcon and refreshes the tooltip. Without a
 * tray it only records the count. A single or double click on the icon calls RaiseWindow.
 */
#include "UnreadTray.h"

#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// Pixel size of the square badge pixmap; the badge's position, size and font sizes are all
// fractions of it.
constexpr int kIconSize = 64;
// Beyond this the badge shows "99+": a tray icon has no room for more digits.
constexpr int kMostShown = 99;

} // namespace

CUnreadTray::CUnreadTray(QWidget& window) : window(window) {
    // Without a tray, icon stays null, so Shown() is false and SetUnread only stores the count.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon = new QSystemTrayIcon(window.windowIcon(), this);
    icon->setToolTip(ToolTip());
    connect(icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other activations, such as a context-menu or middle click, are ignored.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    RaiseWindow();
            });
    icon->show();
}

void CUnreadTray::SetUnread(int count) {
    // An unchanged count skips redrawing the pixmap.
    if (count == unread)
        return;
    unread = count;
    if (!icon)
        return;
    icon->setIcon(BadgeIcon(window.windowIcon(), unread));
    icon->setToolTip(ToolTip());
}

QString CUnreadTray::ToolTip() const {
    if (unread == 0)
        return QStringLiteral("Parlevox");
    return unread == 1 ? QStringLiteral("Parlevox: 1 unread message")
                       : QStringLiteral("Parlevox: %1 unread messages").arg(unread);
}

QIcon CUnreadTray::BadgeIcon(const QIcon& base, int count) {
    if (count <= 0)
        return base;
    // A base icon with nothing at this size gives a null pixmap, which is replaced by a
    // transparent square so the badge is still drawn on its own.
    QPixmap pixmap = base.pixmap(kIconSize, kIconSize);
    if (pixmap.isNull()) {
        pixmap = QPixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge covers the lower-right 60% of the icon: at 64 pixels, a disc from 25.6 to 64 on
    // both axes.
    const QRectF badge(kIconSize * 0.4, kIconSize * 0.4, kIconSize * 0.6, kIconSize * 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xdc, 0x26, 0x26));
    painter.drawEllipse(badge);
    QFont font = painter.font();
    font.setBold(true);
    // Counts of two or more digits get a smaller font: 16 pixels instead of 21 at size 64.
    font.setPixelSize(count > 9 ? kIconSize / 4 : kIconSize / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString text = count > kMostShown ? QStringLiteral("99+") : QString::number(count);
    painter.drawText(badge, Qt::AlignCenter, text);
    // Painting ends before the pixmap is wrapped in the returned icon.
    painter.end();
    return QIcon(pixmap);
}

void CUnreadTray::RaiseWindow() {
    // Un-minimised but not un-maximised: the window comes back as the user left it.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    // raise puts the window above the others; activateWindow asks for keyboard focus, which the
    // window manager may refuse.
    window.activateWindow();
}
