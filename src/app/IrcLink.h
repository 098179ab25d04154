#pragma once

#include <QString>

#include <optional>

// An irc:// or ircs:// address as a desktop hands it over from a link: the server to log on to
// and, when the link names one, the room to enter once logged on. ircs:// means TLS.
class CIrcLink {
public:
    // The link read from its text; nothing when it is no irc/ircs address with a host.
    static std::optional<CIrcLink> Parse(const QString& text);

    QString host;
    // Empty when the link names none: the logon dialog then uses its usual port.
    QString port;
    bool tls = false;
    // With its channel prefix ("#room" for irc://host/room); empty when the link names none
    // or names a person rather than a room.
    QString room;
};
