#pragma once

#include <cstdint>

// Bit sets of the "Modes" property of a member and of a room, and the message types of the
// message events and send operations.
namespace MemberMode {
inline constexpr std::int32_t Ignored = 0x0001;
inline constexpr std::int32_t NotIgnored = 0x0002;
inline constexpr std::int32_t Authorized = 0x0004;
inline constexpr std::int32_t NotAuthorized = 0x0008;
inline constexpr std::int32_t Away = 0x0010;
inline constexpr std::int32_t Back = 0x0020;
inline constexpr std::int32_t Sysop = 0x0040;
inline constexpr std::int32_t Owner = 0x0100;
inline constexpr std::int32_t Host = 0x0400;
inline constexpr std::int32_t Participant = 0x0800;
inline constexpr std::int32_t Voice = 0x1000;
inline constexpr std::int32_t NoVoice = 0x2000;
} // namespace MemberMode

namespace RoomMode {
inline constexpr std::int32_t Private = 0x01;
inline constexpr std::int32_t Hidden = 0x02;
inline constexpr std::int32_t Secret = 0x04;
inline constexpr std::int32_t Moderated = 0x08;
inline constexpr std::int32_t TopicByHostOnly = 0x20;
inline constexpr std::int32_t InviteOnly = 0x40;
} // namespace RoomMode

namespace MessageType {
inline constexpr std::int32_t Say = 0;
inline constexpr std::int32_t Notice = 0x01;
inline constexpr std::int32_t Data = 0x02;
inline constexpr std::int32_t Whisper = 0x20;
inline constexpr std::int32_t Thought = 0x40;
inline constexpr std::int32_t Action = 0x80;
inline constexpr std::int32_t Sound = 0x100;
inline constexpr std::int32_t AwayNotice = 0x200;
inline constexpr std::int32_t Inform = 0x400;
// Not sent by the control: the client's own type for a line of original room text under its
// translation.
inline constexpr std::int32_t RoomText = 0x800;
} // namespace MessageType

// ServerTextReceived kinds.
namespace ServerTextKind {
inline constexpr std::int32_t Message = 0;
inline constexpr std::int32_t Notice = 1;
inline constexpr std::int32_t Motd = 2;
inline constexpr std::int32_t Info = 3;
inline constexpr std::int32_t Error = 4;
} // namespace ServerTextKind
