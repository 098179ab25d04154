#pragma once

#include "chat/ChatHost.h"
#include "chattypes/ConnectionState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CRoomObject;
class CRoomTabs;

// Logging on again after the connection dropped without the user logging out: waits with growing
// delays, logs on with the entries of the last Log in and enters every room that was open again
// (with its key), keeping each tab and its conversation. While it waits the server pane and the
// status bar say so; Log out or Log in stops it.
class CReconnector : public QObject {
    Q_OBJECT
public:
    // What the user entered in the logon dialog, kept for logging on again.
    struct Entries {
        std::string server;
        std::string nickname;
        std::string userName;
        std::string realName;
        std::string password;
        std::string clientCertificate;
    };
    // The wait before attempt number `attempt` (0 first), in milliseconds.
    using DelayFunction = std::function<int(int attempt)>;

    // A connection that stayed logged on this long counts as good again: the next drop starts
    // from the shortest wait.
    static constexpr qint64 kSteadyMs = 60000;

    CReconnector(const CChatHost& host, CRoomTabs& roomTabs);

    // A Log in the user made; the next drop reconnects with these entries.
    void Remember(Entries entries);
    // The user logs out or in: nothing reconnects, and the rooms kept for it close.
    void Stop();
    void SetDelayFunction(DelayFunction function) { delay = std::move(function); }

    // The control's ConnectionError; true when it is taken here (shown in the server pane and a
    // reconnection follows) instead of being shown to the user in a message box.
    bool TakeConnectionError(std::int32_t code, const std::string& description);
    // The control's ConnectionStateChanged, after the view state took it.
    void ConnectionStateChanged(ConnectionState state);
    // Whether a room that closes now keeps its tab for the reconnection.
    bool KeepsRooms() const { return active; }
    // A kept room's object closed with the connection.
    void RoomDropped(const CRoomObject& room);
    // A reconnection is under way (waiting or logging on again).
    bool Active() const { return active; }
    // The server entry of the last Log in.
    std::string Server() const { return entries ? entries->server : std::string(); }

private:
    void Schedule();
    void Attempt();
    void Tick();
    void ReenterRooms();
    void CloseKeptRooms();
    void ShowNotice(const QString& text);
    void SetStatus(const std::string& text);
    static bool IsFinal(std::int32_t code);

    CChatHost host;
    CRoomTabs& roomTabs;
    std::optional<Entries> entries;
    DelayFunction delay;
    QTimer attemptTimer;
    QTimer tickTimer;
    QElapsedTimer loggedOnFor;
    bool active = false;
    int attempt = 0;
};
