#pragma once

#include "chat/ChatHost.h"
#include "chat/RoomPropertyChange.h"

#include <cstdint>
#include <string>

class CItemBag;
class CRoomObject;
class CSendReceive;
class CVariant;

// Room properties: command 32843 opens the room properties sheet over the current room and
// sends what the user changed; the control's reports of a room's properties keep its record.
class CRoomProperties {
public:
    // Attaches command 32843 to the command table.
    CRoomProperties(const CChatHost& host, CSendReceive& conversation);
    CRoomProperties(const CRoomProperties&) = delete;
    CRoomProperties& operator=(const CRoomProperties&) = delete;

    // Command 32843.
    void PropertiesCommand();
    // Sends the changes through the room object, one call each, in order, behind everything the
    // user sent before.
    void SendChanges(const CRoomObject& room, RoomPropertyChanges changes);

    // A room's own properties (a listing row, with no room, is not handled here).
    void RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties);
    void RoomPropertyChanged(const CRoomObject& room, const std::string& changedBy,
                             const std::string& propertyName, const CVariant& oldValue,
                             const CVariant& newValue);

private:
    // The join and parting messages the control keeps for the room; empty when it keeps none.
    static void ReadGreetings(const CRoomObject& room, std::string& join, std::string& parting);

    CChatHost host;
    CSendReceive& conversation;
};
