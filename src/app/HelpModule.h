#pragma once

#include <QString>

class QWidget;

// Loads the help window's module on the first call (a private module, see CPrivateModule): Qt
// Help and Qt SQL come with it, so a client that never opens the guide never maps them.
class CHelpModule {
public:
    static constexpr const char* kFileName = "libparlevox-help.so";
    static constexpr const char* kCreateWindowSymbol = "parlevox_create_help_window";
    using CreateWindowFunction = QWidget* (*)(const QString& collectionFile);

    // A new, hidden help window on collectionFile, or null with the reason in error. The window
    // answers Show(QUrl) by name (QMetaObject::invokeMethod).
    static QWidget* CreateWindow(const QString& collectionFile, QString& error);
};
