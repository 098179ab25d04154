/*
 * Keeps the chat view's state apart from its widgets: the connection, the user's own settings and
 * the room records in a fixed array indexed by tab. Room records sit in the slots from
 * kFirstRoomTab to lastTab, and RemoveRoom closes each gap by moving the later records down.
 * Lookups treat any index outside that range as having no room.
 */
#include "chat/ViewState.h"

#include "chat/ChatRoom.h"
#include "control/RoomLookup.h"

#include <algorithm>

CViewState::CViewState() = default;

CViewState::~CViewState() {
    RemoveAllRooms();
}

// After this lastTab is 1 and the current tab is at most 1, the server tab.
void CViewState::RemoveAllRooms() {
    for (auto& room : rooms)
        room.reset();
    lastTab = kFirstRoomTab - 1;
    currentTab = std::min(currentTab, lastTab);
}

void CViewState::SetConnection(ConnectionState state, std::int32_t protocol) {
    connection = state;
    serverProtocol = protocol;
}

bool CViewState::Select(int index) {
    if (index < 0 || index > lastTab)
        return false;
    currentTab = index;
    return true;
}

// Returns -1 when the room is null or all 50 slots are taken (lastTab 49).
int CViewState::AddRoom(std::unique_ptr<CChatRoom> room) {
    if (IsFull() || !room)
        return -1;
    ++lastTab;
    rooms[std::size_t(lastTab)] = std::move(room);
    return lastTab;
}

// Example: with lastTab 4, removing tab 3 moves tab 4's record to 3 and lowers its tabIndex;
// lastTab becomes 3 and so does the current tab. Removing tab 4 instead also leaves tab 3 current.
std::unique_ptr<CChatRoom> CViewState::RemoveRoom(int index) {
    if (index < kFirstRoomTab || index > lastTab)
        return nullptr;
    std::unique_ptr<CChatRoom> removed = std::move(rooms[std::size_t(index)]);
    for (int i = index + 1; i <= lastTab; ++i) {
        auto& moved = rooms[std::size_t(i)];
        if (moved)
            --moved->tabIndex;
        rooms[std::size_t(i - 1)] = std::move(moved);
    }
    --lastTab;
    currentTab = index > lastTab ? lastTab : index;
    return removed;
}

CChatRoom* CViewState::RoomAt(int index) const {
    if (index < kFirstRoomTab || index >= kRoomSlots || index > lastTab)
        return nullptr;
    return rooms[std::size_t(index)].get();
}

// The callback returns null for an index with no slot or no record.
int CViewState::LookupRoom(const CRoomObject& room) const {
    return ::LookupRoom(room, lastTab, [this](int index) -> const CRoomObject* {
        if (index < 0 || index >= kRoomSlots || !rooms[std::size_t(index)])
            return nullptr;
        return &rooms[std::size_t(index)]->roomObject;
    });
}

// A null room object never matches any record.
CChatRoom* CViewState::RoomRecord(const CRoomObject& room) const {
    return room.IsNull() ? nullptr : RoomAt(LookupRoom(room));
}

bool CViewState::Holds(const CChatRoom* room) const {
    for (int index = kFirstRoomTab; index <= lastTab; ++index) {
        if (room && rooms[std::size_t(index)].get() == room)
            return true;
    }
    return false;
}

std::vector<CChatRoom*> CViewState::Rooms() const {
    std::vector<CChatRoom*> records;
    for (int index = kFirstRoomTab; index <= lastTab; ++index) {
        if (CChatRoom* room = rooms[std::size_t(index)].get())
            records.push_back(room);
    }
    return records;
}
