#pragma once

#include "control/ItemBag.h"
#include "control/Variant.h"

#include <cstdint>
#include <string>

class CChatRoom;

// The room property events of one room record: they keep its name, topic, limit, modes and
// language, show the room mode line and update the member images when moderation changes. The
// room has been found already.
namespace RoomPropEvents {

// "invite only" or "free entry", then "moderated" or "free speech", joined by ", ".
std::string RoomModeText(std::int32_t roomModes);
// "*** <setter> sets room mode: <mode text> ***" and a newline.
std::string RoomModeLine(const std::string& setter, std::int32_t roomModes);

// The room's properties as they arrive on entering; the items are taken by exact name.
void Received(CChatRoom& room, const CItemBag& properties);
// One property changed on the server; taken by exact name, others change nothing.
void Changed(CChatRoom& room, const std::string& changedBy, const std::string& propertyName,
             const CVariant& oldValue, const CVariant& newValue);

} // namespace RoomPropEvents
