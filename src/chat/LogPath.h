#pragma once

#include <QDate>
#include <QString>

// Where a conversation log goes: <base>/<network>/<room>/<yyyy-MM-dd>.log, with the network and
// room names (which come from the server) made into safe single path components.
class CLogPath {
public:
    // A name as one path component: no "/" or "\", no control characters, no leading dot (so
    // never "." or ".."), not empty, and at most kMaxComponentBytes bytes of UTF-8.
    static QString Component(const QString& name);
    // The file of one day's log.
    static QString File(const QString& base, const QString& network, const QString& room,
                        QDate date);
    // The host of a server entry ("host", "host:port", "[v6]:port"), as the network's name.
    static QString NetworkOf(const QString& server);
    // The folder under $XDG_DATA_HOME (or its default) that holds every log.
    static QString DefaultBase();

    static constexpr int kMaxComponentBytes = 100;
};
