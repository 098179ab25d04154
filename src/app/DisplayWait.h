#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

struct xcb_connection_t;

// Opens the X display before the application object does. An X server started a moment ago may
// not take connections yet, and one without a window manager resets itself whenever its last
// client leaves, refusing connections meanwhile; the platform plugin would then abort the
// program. So the display is asked again for a few seconds, and the connection that got through
// is held until the application object has its own, which keeps the server from resetting in
// between. A display that never answers ends the start with a clear message instead of an abort.
// Nothing is done when the program will not use X (another platform named, or Wayland there).
class CDisplayWait {
public:
    explicit CDisplayWait(const QStringList& arguments,
                          std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~CDisplayWait();
    CDisplayWait(const CDisplayWait&) = delete;
    CDisplayWait& operator=(const CDisplayWait&) = delete;

    bool Ready() const { return error.isEmpty(); }
    const QString& Error() const { return error; }
    // Lets the held connection go (once the application object is connected).
    void Release();

    // Whether the program will open an X display, from -platform or QT_QPA_PLATFORM.
    static bool UsesX(const QStringList& arguments);

private:
    xcb_connection_t* held = nullptr;
    QString error;
};
