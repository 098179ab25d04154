#pragma once

#include "chattypes/ConnectionState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CChatRoom;
class CRoomObject;

// What the commands and the control's events share about the chat view, kept apart from its
// widgets: the connection, the user's own nickname, rights and modes, and the room records by
// tab. Tab 0 is the room list and tab 1 the server pane; room tabs follow from tab 2 without
// gaps, so the records move down when one is removed.
class CViewState {
public:
    static constexpr int kRoomSlots = 50;
    static constexpr int kFirstRoomTab = 2;

    // The user's rights over the server.
    struct Rights {
        bool sysop = false;
        bool owner = false;
    };

    CViewState();
    ~CViewState();
    CViewState(const CViewState&) = delete;
    CViewState& operator=(const CViewState&) = delete;

    // The connection as the control last reported it, and the protocol of the server (-1 while
    // there is no connection).
    ConnectionState Connection() const { return connection; }
    bool IsConnection(ConnectionState state) const { return connection == state; }
    void SetConnection(ConnectionState state, std::int32_t protocol);
    std::int32_t ServerProtocol() const { return serverProtocol; }

    const std::string& OwnNickname() const { return ownNickname; }
    void SetOwnNickname(std::string nickname) { ownNickname = std::move(nickname); }
    Rights OwnRights() const { return rights; }
    void SetOwnRights(Rights newRights) { rights = newRights; }
    bool ListRoomsAtLogon() const { return listRoomsAtLogon; }
    void SetListRoomsAtLogon(bool on) { listRoomsAtLogon = on; }
    bool AwayMode() const { return awayMode; }
    void SetAwayMode(bool on) { awayMode = on; }
    bool MessageBeeps() const { return messageBeeps; }
    void SetMessageBeeps(bool on) { messageBeeps = on; }
    // Messages arrived while beeps are on and the user has not reacted yet.
    bool UnseenMessages() const { return unseenMessages; }
    void SetUnseenMessages(bool on) { unseenMessages = on; }
    // A room refused entry for want of a key; its closing asks for the key again.
    bool RoomKeyNeeded() const { return roomKeyNeeded; }
    void SetRoomKeyNeeded(bool on) { roomKeyNeeded = on; }
    // While the connection waits to be made again: the countdown the status bar shows instead of
    // the connection state; empty otherwise.
    const std::string& ReconnectText() const { return reconnectText; }
    void SetReconnectText(std::string text) { reconnectText = std::move(text); }
    bool ReconnectPending() const { return !reconnectText.empty(); }

    // Tabs.
    std::int32_t CurrentTab() const { return currentTab; }
    std::int32_t LastTab() const { return lastTab; }
    bool IsRoomTab() const { return currentTab >= kFirstRoomTab; }
    // Makes a tab the current one; false (and nothing changes) for an index that has no tab.
    bool Select(int index);
    // Whether another room fits.
    bool IsFull() const { return lastTab + 1 >= kRoomSlots; }
    // Puts a record on a new tab after the last; its index, or -1 when every slot is taken.
    int AddRoom(std::unique_ptr<CChatRoom> room);
    // Takes the record off its tab; the records after it move down one tab. The tab at its
    // place, or the one before when it was the last, becomes the current tab. Null (and nothing
    // changes) for an index that is not a room tab.
    std::unique_ptr<CChatRoom> RemoveRoom(int index);

    // The record of a room tab, null for any other index.
    CChatRoom* RoomAt(int index) const;
    CChatRoom* CurrentRoom() const { return RoomAt(currentTab); }
    // The tab index of the record holding the room object, or -1.
    int LookupRoom(const CRoomObject& room) const;
    // The record holding a room object, null when no tab holds it.
    CChatRoom* RoomRecord(const CRoomObject& room) const;
    // Whether the record is still on a tab.
    bool Holds(const CChatRoom* room) const;
    // The records in tab order.
    std::vector<CChatRoom*> Rooms() const;
    // Destroys every record, first tab first, and leaves the room list and server tabs only.
    void RemoveAllRooms();

private:
    ConnectionState connection = ConnectionState::Disconnected;
    std::int32_t serverProtocol = -1;
    std::string ownNickname;
    Rights rights;
    bool listRoomsAtLogon = true;
    bool awayMode = false;
    bool messageBeeps = false;
    bool unseenMessages = false;
    bool roomKeyNeeded = false;
    std::string reconnectText;
    std::int32_t currentTab = 0;
    std::int32_t lastTab = kFirstRoomTab - 1;
    // Slots 0 and 1 stay empty.
    std::array<std::unique_ptr<CChatRoom>, kRoomSlots> rooms;
};
