/*
 * Turns each attention arrival into a grouped desktop notification and a tray unread count, and
 * clears both once the window is read again. Announce counts every arrival while the window is
 * inactive. When the stored setting allows, it also folds the arrival into its group's burst and
 * hands that group's latest title and last lines to the notifier, which replaces the group's
 * notification. A click comes back through the notifier's Activated signal to Open, which picks
 * the room tab by the burst's room name and raises the window. Open and the window's activation
 * both end in Seen, which closes every group's notification and resets the count.
 */
#include "DesktopAlerts.h"

#include "app/GabbexView.h"
#include "chat/ChatRoom.h"
#include "chat/ViewState.h"
#include "settings/Registry.h"

#include <QEvent>
#include <QWidget>

namespace {

// The tab Open falls back to when no room tab matches the burst's room, as for a private message.
constexpr int kServerTab = 1;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CDesktopAlerts::CDesktopAlerts(CGabbexView& view, QDBusConnection bus, CRegistryStore store)
    : QObject(&view), view(view), window(*view.window()), store(std::move(store)),
      notifier(std::move(bus)), tray(window) {
    // By default the window counts as read only while it is active and not minimized;
    // SetActiveCheck replaces this.
    isActive = [this] { return window.isActiveWindow() && !window.isMinimized(); };
    // Watches the window so that its becoming active clears everything through eventFilter.
    window.installEventFilter(this);
    connect(&notifier, &CDesktopNotifier::Activated, this, &CDesktopAlerts::Open);
}

QString CDesktopAlerts::GroupOf(const CAttention& attention) {
    // Private messages and roomless arrivals group by sender, so each sender keeps a separate
    // notification; e.g. a private message from ann gives private:ann.
    if (attention.kind == CAttention::Kind::PrivateMessage || attention.room.empty())
        return QStringLiteral("private:") + Q(attention.sender);
    return QStringLiteral("room:") + Q(attention.room);
}

QString CDesktopAlerts::Summary(const CAttention& attention, int count) {
    const QString sender = Q(attention.sender);
    const QString room = Q(attention.room);
    // A burst's title counts its arrivals; e.g. count 3 in room #a gives "3 messages for you in
    // #a", while private messages and roomless arrivals say "private messages from" the sender.
    if (count > 1) {
        return room.isEmpty() || attention.kind == CAttention::Kind::PrivateMessage
                   ? QStringLiteral("%1 private messages from %2").arg(count).arg(sender)
                   : QStringLiteral("%1 messages for you in %2").arg(count).arg(room);
    }
    switch (attention.kind) {
    case CAttention::Kind::Whisper:
        return QStringLiteral("%1 whispers in %2").arg(sender, room);
    case CAttention::Kind::PrivateMessage:
        return QStringLiteral("Private message from %1").arg(sender);
    case CAttention::Kind::Invitation:
        return QStringLiteral("%1 invites you to %2").arg(sender, room);
    case CAttention::Kind::Mention:
        // A mention takes the default title after the switch.
        break;
    }
    return QStringLiteral("%1 in %2").arg(sender, room);
}

QString CDesktopAlerts::BodyLine(const CAttention& attention) {
    // An invitation has no line of text, so its body names the room instead.
    if (attention.kind == CAttention::Kind::Invitation)
        return QStringLiteral("Invitation to %1").arg(Q(attention.room));
    return Q(attention.sender) + QStringLiteral(": ") + Q(attention.text);
}

void CDesktopAlerts::Announce(const CAttention& attention) {
    // Nothing is counted while the user reads the window.
    if (isActive())
        return;
    // The tray count rises even when notifications are turned off.
    tray.SetUnread(++unread);
    if (!Enabled())
        return;
    const QString group = GroupOf(attention);
    Burst& burst = bursts[group];
    // Private messages and invitations leave the burst's room as it is, so a click on them opens
    // the server tab unless an earlier arrival in the same group set a room.
    if (attention.kind != CAttention::Kind::PrivateMessage &&
        attention.kind != CAttention::Kind::Invitation)
        burst.room = Q(attention.room);
    burst.lines << BodyLine(attention);
    // Keeps only the last kBodyLines lines; e.g. a fifth arrival drops the first.
    while (burst.lines.size() > kBodyLines)
        burst.lines.removeFirst();
    // The count has no cap, so the title gives the whole burst's size while the body shows at most
    // four lines.
    ++burst.count;
    notifier.Show(group, Summary(attention, burst.count), burst.lines.join(u'\n'));
}

bool CDesktopAlerts::Enabled() const {
    std::string text;
    // A missing or unreadable value leaves notifications on; only the exact text false turns them
    // off.
    if (!ReadStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), kSettingName, text))
        return true;
    return text != "false";
}

void CDesktopAlerts::Open(const QString& group) {
    // A group with no burst left, e.g. after Seen, gives an empty room and so the server tab.
    const QString room = bursts.value(group).room;
    int tab = kServerTab;
    const CViewState& state = view.State();
    // Scans every room tab, and the last one whose name matches wins; an empty room never matches.
    for (int index = CViewState::kFirstRoomTab; index <= state.LastTab(); ++index) {
        const CChatRoom* record = state.RoomAt(index);
        if (record && !room.isEmpty() && Q(record->roomName) == room)
            tab = index;
    }
    view.SelectTab(tab);
    // Clears only the minimized flag, so a maximized window stays maximized when shown again.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    // Clears the notifications and the count right away.
    Seen();
}

void CDesktopAlerts::Seen() {
    // Closes each group that had a burst through the notifier, then forgets them all.
    for (auto it = bursts.cbegin(); it != bursts.cend(); ++it)
        notifier.Close(it.key());
    bursts.clear();
    unread = 0;
    tray.SetUnread(0);
}

bool CDesktopAlerts::eventFilter(QObject* watched, QEvent* event) {
    // ActivationChange comes on both gaining and losing activation; isActive lets only the gain
    // clear the alerts.
    if (watched == &window && event->type() == QEvent::ActivationChange && isActive())
        Seen();
    return QObject::eventFilter(watched, event);
}
