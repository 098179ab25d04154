#pragma once

#include "control/ItemBag.h"
#include "control/Variant.h"

#include <QMetaType>

#include <cstdint>
#include <memory>
#include <string>

class CIrcRoom;

// A room handed out by the control's room collection. A CRoomObject is a handle: copies refer to
// the same room, and two handles compare equal exactly when they refer to the same room, which is
// what the room lookup relies on. A default-made handle is null. Calls on a null handle, or on a
// room that was removed from the collection, throw CDispatchException.
class CRoomObject {
public:
    CRoomObject() = default;
    explicit CRoomObject(std::shared_ptr<CIrcRoom> room);

    bool IsNull() const { return !room; }
    explicit operator bool() const { return !IsNull(); }
    bool operator==(const CRoomObject& other) const { return room == other.room; }
    // Drops this handle's hold on the room (the record releasing its object).
    void Release() { room.reset(); }

    // 0: not inside the room; 2: inside.
    std::int32_t RoomState() const;
    std::string RoomName() const;
    // A bag holding the named property from the control's cache ("Topic", "Modes",
    // "MaxMemberCount", "Keyword", "Name", and on IRCX "Language", "OnJoin", "OnPart").
    CItemBag RoomPropertyBag(const std::string& propertyName) const;

    void EnterRoom(const CVariant& name, const CVariant& key);
    // The reason, when there is one, goes with the leaving.
    void LeaveRoom(const std::string& reason = {});
    void SendRoomMessage(std::int32_t type, const CVariant& text, const CVariant& reserved1 = {},
                         const CVariant& reserved2 = {});
    void InviteUser(const std::string& nickname);
    // "Identity" asks the server who the member is; the answer is MemberPropertiesReceived.
    void QueryMemberProperty(const std::string& propertyName, const CVariant& nickname);
    // "Modes" with the member mode bits to set (host, participant, voice, no voice, owner, ignore).
    void ChangeMemberProperty(const std::string& propertyName, const CVariant& value,
                              const CVariant& nickname);
    // A query bag with "Nickname"; ban 1 bans, 0 lifts the ban.
    void BanMembers(const CItemBag& query, std::int32_t ban);
    void KickMember(const std::string& nickname, const CVariant& reason);
    void ChangeRoomProperty(const std::string& propertyName, const CVariant& value);

    // The engine's room, for the control's own code.
    const std::shared_ptr<CIrcRoom>& Impl() const { return room; }

private:
    CIrcRoom& Checked() const;
    std::shared_ptr<CIrcRoom> room;
};

Q_DECLARE_METATYPE(CRoomObject)
