#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A private D-Bus session daemon (the real dbus-daemon) for one test, gone with the object.
class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Starts the daemon; false (with the reason in error) when it cannot be started.
    bool Start(QString& error);
    // A new connection of its own to the daemon, named for the test.
    QDBusConnection Connect(const QString& name);
    const QString& Address() const { return address; }

private:
    QProcess daemon;
    QString address;
    QStringList names;
};
