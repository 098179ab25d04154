/*
 * Maps caller keys to room objects inside shared data that also holds the session pointer. Every
 * method goes through Checked, so once the control is destroyed and that pointer cleared, each
 * call throws InvalidArgument. Adding over or removing a key tells the session to drop the old
 * room before the map entry goes.
 */
#include "control/RoomCollection.h"

#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcSession.h"

CRoomCollection::Data& CRoomCollection::Checked() const {
    if (!data || !data->session)
        throw CDispatchException(ControlError::InvalidArgument, "The room collection is null.");
    return *data;
}

std::string CRoomCollection::KeyText(const CVariant& key) {
    const CVariant& k = key.Deref();
    // The prefixes keep kinds apart: string "1" becomes "s:1" and integer 1 becomes "n:1", two
    // different keys.
    if (k.IsString())
        return "s:" + k.ToString();
    if (k.IsInteger())
        return "n:" + std::to_string(k.ToLong());
    throw CDispatchException(ControlError::InvalidArgument,
                             "A room key must be a string or an integer.");
}

// The first argument is not read.
CRoomObject CRoomCollection::AddRoom(const CVariant&, const CVariant& key) {
    Data& d = Checked();
    const std::string k = KeyText(key);
    if (auto it = d.rooms.find(k); it != d.rooms.end()) {
        d.session->removeRoom(*it->second.Impl());
        d.rooms.erase(it);
    }
    auto room = std::make_shared<CIrcRoom>();
    // The new room shares the collection's session pointer, which the control's destructor clears.
    room->session = d.session;
    CRoomObject object(room);
    d.rooms.emplace(k, object);
    return object;
}

void CRoomCollection::RemoveRoom(const CVariant& key) {
    Data& d = Checked();
    auto it = d.rooms.find(KeyText(key));
    if (it == d.rooms.end())
        throw CDispatchException(ControlError::NoSuchItem, "No room has this key.");
    d.session->removeRoom(*it->second.Impl());
    d.rooms.erase(it);
}

CRoomObject CRoomCollection::Find(const CVariant& key) const {
    const Data& d = Checked();
    auto it = d.rooms.find(KeyText(key));
    return it == d.rooms.end() ? CRoomObject() : it->second;
}

int CRoomCollection::Count() const {
    return static_cast<int>(Checked().rooms.size());
}
