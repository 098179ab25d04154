#pragma once

#include <cstdint>

// Statuses the server returns in a Translate reply (the client shows them as
// "Translation Error = <n>"). They reuse the platform's well-known numbers so that a user who
// looks one up finds a fitting meaning.
namespace serverstatus {
constexpr uint32_t ok = 0;
constexpr uint32_t engineFailed = 31;     // ERROR_GEN_FAILURE: the engine broke or refused
constexpr uint32_t notServed = 50;        // ERROR_NOT_SUPPORTED: no engine for the direction
constexpr uint32_t invalidDirection = 87; // ERROR_INVALID_PARAMETER: direction not 0..9
constexpr uint32_t engineTimeout = 1460;  // ERROR_TIMEOUT: the engine did not answer in time
constexpr uint32_t serverTooBusy = 1723;  // RPC_S_SERVER_TOO_BUSY: the direction's queue is full
constexpr uint32_t shuttingDown = 1115;   // ERROR_SHUTDOWN_IN_PROGRESS
} // namespace serverstatus
