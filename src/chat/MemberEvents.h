#pragma once

#include "control/ItemBag.h"
#include "control/Variant.h"

#include <cstdint>
#include <string>

class CChatRoom;

// The member events of one room record: they keep its member list, its host right and the
// member lines of its conversation. The room has been found already.
namespace MemberEvents {

void ListBegin(CChatRoom& room);
void ListEnd(CChatRoom& room);
// Adds the member's row; outside the initial listing also the join line.
void Joined(CChatRoom& room, const std::string& nickname, const CItemBag& member);
// Removes the member's row when there is one, and always shows the leave line.
void Left(CChatRoom& room, const std::string& nickname);
// Removes a kicked member's row: the control tells a kick only as the kick.
void Kicked(CChatRoom& room, const std::string& nickname);
// A mode or nickname change of a member; ownNickname follows a change of the user's own name.
void PropertyChanged(CChatRoom& room, std::string& ownNickname, const std::string& nickname,
                     const std::string& changedBy, const std::string& propertyName,
                     const CVariant& oldValue, const CVariant& newValue);
// The line that answers a who-is: the member's nickname and identity from the bag.
std::string WhoIsText(const CItemBag& member);
// The text of the box that reports a kick.
std::string KickedText(const std::string& nickname, const std::string& roomName,
                       const std::string& reason);

// Image updates after the room's moderation changed; oldRoomModes are the modes held before,
// the room record already holds the new ones.
void ApplyModerationReceived(CChatRoom& room, std::int32_t oldRoomModes);
void ApplyModerationChanged(CChatRoom& room, std::int32_t oldRoomModes);

} // namespace MemberEvents
