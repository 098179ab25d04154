#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

// The desktop's notification service (org.freedesktop.Notifications) on a D-Bus connection.
// Notifications come in groups: showing a group again replaces its notification instead of
// adding one, and clicking a notification reports its group. Without a service on the bus
// nothing is shown and nothing fails.
class CDesktopNotifier : public QObject {
    Q_OBJECT

public:
    // The desktop entry the notifications belong to; also their icon's name.
    static constexpr const char* kDesktopEntry = "example.brevanto.Parlevox";

    explicit CDesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    // Shows the group's notification, or replaces it when it is still up. Body is plain text.
    void Show(const QString& group, const QString& summary, const QString& body);
    // Takes the group's notification down, if it is up.
    void Close(const QString& group);

signals:
    // The user clicked the group's notification.
    void Activated(const QString& group);

private slots:
    // The service's signals, connected by name through the bus.
    void OnActionInvoked(quint32 id, const QString& action);
    void OnNotificationClosed(quint32 id, quint32 reason);

private:
    struct Group {
        quint32 id = 0;
        // A Notify call is under way: its id is not known yet, so a newer text waits for it.
        bool pending = false;
        std::optional<std::pair<QString, QString>> waiting;
        // Closed while its call was under way: taken down as soon as its id is known.
        bool closing = false;
    };

    void Send(const QString& group, const QString& summary, const QString& body);
    void Sent(const QString& group, QDBusPendingCallWatcher* call);
    QString GroupOf(quint32 id) const;
    QString BodyText(const QString& body) const;

    QDBusConnection bus;
    QHash<QString, Group> groups;
    // The service reads the body as markup, so text in it must be escaped.
    bool bodyMarkup = false;
};
