#pragma once

#include <cstdint>

// Codes the control reports where no server numeric names the failure. Server numerics (433, 475,
// 482, ...) are passed on as their own numbers; these start above the numeric range.
namespace ControlError {
// ConnectionError codes
inline constexpr std::int32_t HostNotFound = 10001;
inline constexpr std::int32_t ConnectionRefused = 10002;
inline constexpr std::int32_t TlsFailure = 10003;
inline constexpr std::int32_t ClosedByServer = 10004;
inline constexpr std::int32_t PingTimeout = 10005;
inline constexpr std::int32_t LineTooLong = 10006;
inline constexpr std::int32_t LogOnTimeout = 10007;
inline constexpr std::int32_t SocketError = 10008;
inline constexpr std::int32_t BadServerText = 10009;
inline constexpr std::int32_t ConnectTimeout = 10010;

// RoomError codes and failed-call codes
inline constexpr std::int32_t RoomNeedsKey = 3067; // the server answered 475
inline constexpr std::int32_t Unsupported = 10101;
inline constexpr std::int32_t InvalidParameter = 10102;
inline constexpr std::int32_t NoSuchItem = 10103;
inline constexpr std::int32_t RoomRemoved = 10104;
inline constexpr std::int32_t NotConnected = 10105;
inline constexpr std::int32_t InvalidArgument = 10106;
} // namespace ControlError
