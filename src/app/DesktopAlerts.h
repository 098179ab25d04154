#pragma once

#include "app/DesktopNotifier.h"
#include "app/UnreadTray.h"
#include "chat/Attention.h"
#include "settings/RegistryStore.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class CGabbexView;

// Tells the desktop about whispers, private messages, invitations and lines naming the user
// while the main window is in the background: one notification per room, updated as more
// arrives, that brings the window back on that room when clicked; and the unread count on the
// tray icon. The user turns the notifications off with the DesktopNotifications value "false".
class CDesktopAlerts : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kSettingName = "DesktopNotifications";
    // Lines of a burst a notification shows; the oldest go first.
    static constexpr int kBodyLines = 4;

    // The view (and its window) must outlive this object.
    CDesktopAlerts(CGabbexView& view, QDBusConnection bus, CRegistryStore store = CRegistryStore());

    // Counts the arrival and, when the window is not active and the setting allows, shows it.
    void Announce(const CAttention& attention);

    int Unread() const { return unread; }
    CUnreadTray& Tray() { return tray; }
    CDesktopNotifier& Notifier() { return notifier; }
    // Whether the user reads the window now; the window's own activity unless a test says.
    void SetActiveCheck(std::function<bool()> check) { isActive = std::move(check); }

    // The group an arrival belongs to: its room, or the sender for a private message.
    static QString GroupOf(const CAttention& attention);
    // The notification's title for a burst whose newest arrival is attention.
    static QString Summary(const CAttention& attention, int count);
    // One line of the notification's body.
    static QString BodyLine(const CAttention& attention);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Burst {
        // The room to show on a click; empty for the server pane.
        QString room;
        QStringList lines;
        int count = 0;
    };

    bool Enabled() const;
    void Open(const QString& group);
    // The user is back: nothing is unread and no notification stays up.
    void Seen();

    CGabbexView& view;
    QWidget& window;
    CRegistryStore store;
    CDesktopNotifier notifier;
    CUnreadTray tray;
    std::function<bool()> isActive;
    QHash<QString, Burst> bursts;
    int unread = 0;
};
