/*
 * Runs a private dbus-daemon child process. Start launches it and reads the address it prints,
 * Connect opens named connections to that address and remembers the names, and the destructor
 * disconnects those names before stopping the daemon.
 */
#include "SessionBus.h"

#include <QStandardPaths>

SessionBus::~SessionBus() {
    for (const QString& name : names)
        QDBusConnection::disconnectFromBus(name);
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        // Asks the daemon to end, and kills it if it has not ended within 5 seconds.
        if (!daemon.waitForFinished(5000))
            daemon.kill();
        daemon.waitForFinished(5000);
    }
}

bool SessionBus::Start(QString& error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(10000)) {
        error = QStringLiteral("dbus-daemon did not start: ") + daemon.errorString();
        return false;
    }
    // The daemon prints its address once it listens.
    while (!daemon.canReadLine()) {
        // Each wait allows 10 seconds. If no full line has arrived by then, the daemon's stderr
        // gives the reason.
        if (!daemon.waitForReadyRead(10000)) {
            error = QStringLiteral("dbus-daemon printed no address: ") +
                    QString::fromLocal8Bit(daemon.readAllStandardError());
            return false;
        }
    }
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    // An empty first line counts as a failure.
    return !address.isEmpty();
}

QDBusConnection SessionBus::Connect(const QString& name) {
    names << name;
    return QDBusConnection::connectToBus(address, name);
}
