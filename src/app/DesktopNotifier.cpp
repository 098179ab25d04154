/*
 * Talks to the freedesktop notification service on the given bus with asynchronous calls, keeping
 * one record per group name that maps it to the service's notification id. Show sends a Notify
 * carrying the group's known id, so the service replaces that notification. While a Notify reply
 * is still awaited, a newer text is parked and a Close is deferred; Sent runs on the reply, stores
 * the id and then carries out whichever is waiting. The service's ActionInvoked and
 * NotificationClosed signals are mapped back from id to group: the first emits Activated for a
 * body click, the second forgets the group.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

namespace {

Q_LOGGING_CATEGORY(lcNotify, "parlevox.notify")

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString kDefaultAction = QStringLiteral("default");
// Milliseconds; -1 would leave it to the server, which may keep it forever.
constexpr qint32 kExpireMs = 10000;

// Builds a method call on the notification service's fixed object path and interface.
QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

CDesktopNotifier::CDesktopNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {
    // Without a bus no signals are hooked up and Send returns at once, so Show and Close show
    // nothing.
    if (!bus.isConnected()) {
        qCInfo(lcNotify) << "no session bus: desktop notifications are off";
        return;
    }
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(quint32, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnNotificationClosed(quint32, quint32)));
    // Asks whether the service reads bodies as markup; until that reply comes, bodies go out
    // unescaped.
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(Call("GetCapabilities")), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        // An error reply leaves bodyMarkup false.
        if (reply.isValid())
            bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
}

void CDesktopNotifier::Show(const QString& group, const QString& summary, const QString& body) {
    Group& entry = groups[group];
    // A fresh Show cancels a Close that was waiting on a pending reply.
    entry.closing = false;
    if (entry.pending) {
        // Only the newest text waits and overwrites any earlier one, so many arrivals during one
        // call cost just one more call.
        entry.waiting = std::make_pair(summary, body);
        return;
    }
    Send(group, summary, body);
}

void CDesktopNotifier::Close(const QString& group) {
    const auto found = groups.find(group);
    if (found == groups.end())
        return;
    // Id 0 means the service has not given one yet, so there is nothing to take down; the reply to
    // CloseNotification is not awaited.
    if (found->id != 0 && bus.isConnected()) {
        QDBusMessage message = Call(QStringLiteral("CloseNotification"));
        message << found->id;
        bus.asyncCall(message);
    }
    // With a call under way the entry must stay, so that Sent can close the id the call returns.
    if (found->pending) {
        found->waiting.reset();
        found->closing = true;
    } else {
        groups.erase(found);
    }
}

void CDesktopNotifier::Send(const QString& group, const QString& summary, const QString& body) {
    if (!bus.isConnected())
        return;
    // A nonzero id in the entry makes the service replace that notification instead of adding one.
    Group& entry = groups[group];
    QDBusMessage message = Call(QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry)},
        {QStringLiteral("category"), QStringLiteral("im.received")},
    };
    // Arguments follow the Notify signature: application name, id to replace, icon, summary, body,
    // actions as key and label pairs, hints and timeout.
    message << QStringLiteral("Parlevox") << entry.id << QString::fromLatin1(kDesktopEntry)
            << summary << BodyText(body) << QStringList{kDefaultAction, QStringLiteral("Open")}
            << hints << kExpireMs;
    // Marked before the call goes out, so a Show or Close arriving before the reply is queued on
    // the entry.
    entry.pending = true;
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, group](QDBusPendingCallWatcher* w) { Sent(group, w); });
}

void CDesktopNotifier::Sent(const QString& group, QDBusPendingCallWatcher* call) {
    // Deleted later, so the reply can still be read below.
    call->deleteLater();
    const QDBusPendingReply<quint32> reply = *call;
    const auto found = groups.find(group);
    if (found == groups.end())
        return;
    found->pending = false;
    // A failed call drops the group together with any waiting text or close.
    if (reply.isError()) {
        qCInfo(lcNotify) << "notification not shown:" << reply.error().message();
        groups.erase(found);
        return;
    }
    found->id = reply.value();
    // A Close made during the call now runs with the real id and erases the entry, which is no
    // longer pending.
    if (found->closing) {
        Close(group);
        return;
    }
    // Sends the newest parked text with the id just received, so it replaces the notification.
    if (found->waiting) {
        const auto [summary, body] = *found->waiting;
        found->waiting.reset();
        Send(group, summary, body);
    }
}

void CDesktopNotifier::OnActionInvoked(quint32 id, const QString& action) {
    const QString group = GroupOf(id);
    // Other action keys, and ids that belong to no group, are ignored.
    if (!group.isNull() && action == kDefaultAction)
        emit Activated(group);
}

void CDesktopNotifier::OnNotificationClosed(quint32 id, quint32) {
    const QString group = GroupOf(id);
    // A group whose newer text is on its way keeps its entry; the new call makes a new id.
    if (!group.isNull() && !groups[group].pending)
        groups.remove(group);
}

QString CDesktopNotifier::GroupOf(quint32 id) const {
    // Linear scan over the groups; id 0 never matches, so a group still awaiting its first reply
    // is never reported.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it->id == id && id != 0)
            return it.key();
    return QString();
}

QString CDesktopNotifier::BodyText(const QString& body) const {
    // When the service parses markup, characters such as < and & are escaped so the plain text
    // shows as typed.
    return bodyMarkup ? body.toHtmlEscaped() : body;
}
