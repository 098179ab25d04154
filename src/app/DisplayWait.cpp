/*
 * Retries an xcb connection to the X display until one succeeds or the patience runs out, and
 * holds the first good connection until Release or destruction. The display name comes from
 * -display, else from DISPLAY. Ready and Error give the outcome for the caller to check before the
 * application object is made.
 */
#include "app/DisplayWait.h"

#include <thread>
#include <xcb/xcb.h>

namespace {

// The value after a Qt option on the command line, else empty.
QString OptionValue(const QStringList& arguments, const QString& option) {
    // Also empty when the option is the last argument, with no value after it.
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

bool CDisplayWait::UsesX(const QStringList& arguments) {
    QString platform = OptionValue(arguments, QStringLiteral("-platform"));
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A named platform decides; e.g. xcb or any name starting with xcb counts as X, wayland does
    // not.
    if (!platform.isEmpty())
        return platform.startsWith(QLatin1String("xcb"));
    // With no platform named, Qt prefers Wayland when a Wayland display is there.
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

CDisplayWait::CDisplayWait(const QStringList& arguments, std::chrono::milliseconds patience) {
    // Not using X leaves error empty, so Ready is true.
    if (!UsesX(arguments))
        return;
    QString name = OptionValue(arguments, QStringLiteral("-display"));
    if (name.isEmpty())
        name = qEnvironmentVariable("DISPLAY");
    if (name.isEmpty()) {
        error = QStringLiteral("no X display to open (DISPLAY is not set)");
        return;
    }
    const QByteArray display = name.toLocal8Bit();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // xcb_connect returns a connection object even on failure, and that object must still be
        // disconnected.
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        if (!xcb_connection_has_error(connection)) {
            held = connection;
            return;
        }
        xcb_disconnect(connection);
        // At least one attempt is made even with zero patience; further attempts come 20 ms apart.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = QStringLiteral("cannot connect to the X display %1").arg(name);
}

CDisplayWait::~CDisplayWait() {
    Release();
}

void CDisplayWait::Release() {
    if (held)
        xcb_disconnect(held);
    // Nulled so that a second Release, e.g. from the destructor, does nothing.
    held = nullptr;
}
