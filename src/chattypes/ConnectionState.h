#pragma once

#include <cstdint>

// The connection states of the chat protocol control, in the numbers its ConnectionStateChanged
// event carries; the status texts are strings 21000 + state.
enum class ConnectionState : std::int32_t {
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    LoggingOn = 3,
    LoggedOn = 4,
    Disconnecting = 5,
};

// The number the event and the string table use.
constexpr std::int32_t ToInt(ConnectionState state) {
    return static_cast<std::int32_t>(state);
}

// A state from its number; numbers outside 0..5 read as Disconnected.
constexpr ConnectionState ConnectionStateFromInt(std::int32_t value) {
    return value >= 0 && value <= 5 ? static_cast<ConnectionState>(value)
                                    : ConnectionState::Disconnected;
}
