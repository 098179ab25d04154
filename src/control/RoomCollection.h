#pragma once

#include "control/RoomObject.h"
#include "control/Variant.h"

#include <map>
#include <memory>
#include <string>

class CIrcSession;

// The control's collection of room objects, keyed by the caller's key (the room record's
// roomKey). A handle: every handle got from CMsChatPr::RoomCollection is the same collection.
class CRoomCollection {
public:
    CRoomCollection() = default;

    bool IsNull() const { return !data; }
    // Makes a room object under the key (a string or an integer; the first argument is the
    // long 1). A key already in use gets a new object that replaces the old one.
    CRoomObject AddRoom(const CVariant& kind, const CVariant& key);
    // Leaves the room if it is entered and drops the key. An unknown key throws.
    void RemoveRoom(const CVariant& key);
    // The object under the key, or a null object.
    CRoomObject Find(const CVariant& key) const;
    int Count() const;

private:
    friend class CMsChatPr;
    struct Data {
        CIrcSession* session = nullptr;
        std::map<std::string, CRoomObject> rooms;
    };
    explicit CRoomCollection(std::shared_ptr<Data> data) : data(std::move(data)) {}
    static std::string KeyText(const CVariant& key);
    Data& Checked() const;
    std::shared_ptr<Data> data;
};
