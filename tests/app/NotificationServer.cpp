/*
 * A fake notification server for tests. It claims the standard notifications name and object path
 * on a given bus and records each Notify and CloseNotification call in public lists. It answers
 * capability and server-information queries with fixed values.
 */
#include "NotificationServer.h"

// The && means no object is exported when the name cannot be claimed.
bool NotificationServer::Register(QDBusConnection bus) {
    return bus.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
           bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body,
                                const QStringList& actions, const QVariantMap& hints,
                                int expireTimeout) {
    // As the specification has it: a known id is replaced in place, anything else is new.
    const uint id = replacesId != 0 && replacesId <= lastId ? replacesId : ++lastId;
    notified.append(
        {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    return id;
}

void NotificationServer::CloseNotification(uint id) {
    closed.append(id);
    // Reason 3 is the specification's code for a notification closed by a CloseNotification call.
    emit NotificationClosed(id, 3);
}

QStringList NotificationServer::GetCapabilities() const {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                 QString& specVersion) const {
    vendor = QStringLiteral("Parlevox tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recorder");
}
