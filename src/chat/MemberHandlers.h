#pragma once

#include "chat/ChatHost.h"
#include "control/ItemBag.h"
#include "control/Variant.h"

#include <string>

class CRoomObject;

// Routes the control's member events to the room record they belong to; events for a room
// the client holds no record of are ignored.
class CMemberHandlers {
public:
    explicit CMemberHandlers(const CChatHost& host) : host(host) {}

    void MemberListBegin(const CRoomObject& room);
    void MemberListEnd(const CRoomObject& room);
    void MemberJoined(const CRoomObject& room, const std::string& nickname, const CItemBag& member);
    void MemberLeft(const CRoomObject& room, const std::string& nickname);
    void MemberPropertyChanged(const CRoomObject& room, const std::string& nickname,
                               const std::string& changedBy, const std::string& propertyName,
                               const CVariant& oldValue, const CVariant& newValue);
    // The answer to a who-is; one that names no room goes to the server pane.
    void MemberPropertiesReceived(const CRoomObject& room, const CItemBag& member);
    void MemberKicked(const CRoomObject& room, const std::string& nickname,
                      const std::string& reason);

private:
    CChatHost host;
};
