#pragma once

#include "chat/ChatHost.h"
#include "chattypes/ConnectionState.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class CReconnector;
class CRegistryStore;
class CRoomList;

// Connecting and logging on: the Log in and Log out commands, and the connection events of the
// control (state, errors, server texts).
class CLogon {
public:
    // How the program ends when the user leaves the logon dialog with Exit.
    using ExitProcess = std::function<void(int code)>;

    CLogon(const CChatHost& host, const CRegistryStore& store, CRoomList& roomList,
           CReconnector& reconnector);
    void SetExitProcess(ExitProcess exit) { exitProcess = std::move(exit); }

    // The server the next Log in offers instead of the remembered one, once (a link the
    // program was started with). An empty port keeps the dialog's usual port.
    void PresetServer(std::string server, std::string port, bool tls) {
        preset = {std::move(server), std::move(port), tls};
    }

    void LogInCommand();
    void LogOutCommand();

    void ConnectionStateChanged(ConnectionState newState);
    void ConnectionError(std::int32_t code, const std::string& description);
    void ServerTextReceived(std::int32_t kind, const std::string& text);

    // The connection pane of the status bar: the protocol prefix and the state's text.
    static QString ConnectionPaneText(std::int32_t state, std::int32_t protocol);

    static constexpr int kHintColumnWidth = 518;

private:
    CChatHost host;
    const CRegistryStore& store;
    CRoomList& roomList;
    CReconnector& reconnector;
    ExitProcess exitProcess;
    // The kind of the last server text shown, across the whole run; none at first.
    std::int32_t lastServerTextKind = -1;
    bool anyServerText = false;
    struct ServerPreset {
        std::string server;
        std::string port;
        bool tls = false;
    };
    ServerPreset preset;
};
