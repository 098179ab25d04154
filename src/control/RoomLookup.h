#pragma once

#include "control/ItemBag.h"
#include "control/RoomObject.h"
#include "control/Variant.h"

#include <functional>
#include <string>

// The room lookup: walks tab indices 0..lastTab and answers the first index whose record exists
// and holds the same room object as `room`; -1 when none does. `roomObjectAt(i)` answers the
// record's room object, or nullptr when tab i has no record.
int LookupRoom(const CRoomObject& room, int lastTab,
               const std::function<const CRoomObject*(int index)>& roomObjectAt);

// The bag walk: reads ItemNames and visits every item in order with the value read by Item.
void WalkBag(const CItemBag& bag,
             const std::function<void(const std::string& name, const CVariant& value)>& visit);
