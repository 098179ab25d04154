#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace testsupport {

// Points XDG_CONFIG_HOME at a fresh folder for the lifetime of a test, so the user's own
// settings are never read or touched.
class TempConfigHome {
public:
    TempConfigHome() : old(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
    ~TempConfigHome() {
        if (old.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", old);
    }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray old;
};

} // namespace testsupport
