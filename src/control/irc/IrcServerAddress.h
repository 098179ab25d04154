#pragma once

#include <QString>

#include <optional>

// Where ConnectAndLogOn connects: "host", "host:port", "host:+port" (TLS), "[v6]:port" or a bare
// IPv6 literal. Port 6667 when none is given; port 6697 means TLS as well.
struct IrcServerAddress {
    QString host;
    quint16 port = 6667;
    bool tls = false;

    static std::optional<IrcServerAddress> Parse(const QString& text);
};
