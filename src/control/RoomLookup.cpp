/*
 * Finds the tab whose record holds the same room, by comparing handles through a caller-supplied
 * accessor, and hands each of an item bag's values to a visitor by name; a null room answers -1
 * and a null bag visits nothing.
 */
#include "control/RoomLookup.h"

int LookupRoom(const CRoomObject& room, int lastTab,
               const std::function<const CRoomObject*(int index)>& roomObjectAt) {
    if (room.IsNull())
        return -1;
    // The bound is inclusive, so with lastTab 2 the indices 0, 1 and 2 are tried, and the lowest
    // matching index wins.
    for (int index = 0; index <= lastTab; ++index) {
        const CRoomObject* candidate = roomObjectAt(index);
        if (candidate && *candidate == room)
            return index;
    }
    return -1;
}

void WalkBag(const CItemBag& bag,
             const std::function<void(const std::string& name, const CVariant& value)>& visit) {
    if (bag.IsNull())
        return;
    const auto names = bag.ItemNames().ToStringArray();
    for (const auto& name : names)
        visit(name, bag.Item(name));
}
