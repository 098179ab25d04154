#pragma once

#include "chat/ChatHost.h"
#include "settings/ColorRef.h"

#include <QObject>

#include <string>

class CChatRoom;
class CRoomObject;

// Whether a listed name can be a room's: it begins with "#" or "%#".
bool BeginsLikeRoom(const std::string& name);

// Entering, leaving and removing rooms and their tabs, the room commands and the room state
// event. It works on the view state's room records and the view's tabs; the view makes and
// selects tabs.
class CRoomTabs : public QObject {
    Q_OBJECT

public:
    // Attaches the room commands to the view's command table.
    explicit CRoomTabs(const CChatHost& host);

    // Enters a room into the record at index: makes its room object and asks to enter.
    void EnterRoomAt(int index, const std::string& name, const std::string& key);
    // Opens a new tab for the room unless it is open already (message 23005 then).
    void EnterRoomByName(const std::string& name, const std::string& key);
    // Enters the room of a kept tab again, with the key it was entered with, after logging on
    // anew; the tab, its conversation and languages stay. False when the control refused and the
    // tab closed.
    bool ReenterRoomAt(int index);
    // Drops a room and closes the gap; the tab at its place (or the one before) is selected.
    void RemoveRoomTab(int index);
    // Whether a room tab holds a room of exactly this name.
    bool IsRoomOpen(const std::string& name) const;
    // Whether the room at index has a member row of this nickname (case ignored).
    bool RoomHasMember(int index, const std::string& nickname) const;
    // The first room tab with such a member, or -1.
    int FindRoomWithMember(const std::string& nickname) const;

    // Colours over all rooms (the server pane is not included).
    void SetHistoryBackground(ColorRef color);
    void SetMemberListBackground(ColorRef color);
    void SetMemberListTextColor(ColorRef color);

    // The commands.
    void EnterRoomCommand();
    void EnterListedRoomCommand();
    void ExitRoomCommand();
    // Leaves the current room, saying why when reason is not empty.
    void ExitRoom(const std::string& reason);

    // The control's RoomStateChanged.
    void RoomStateChanged(const CRoomObject& room, int newState);

signals:
    // The user is inside the room at tab index; language is the room's "Language" property
    // (empty when the server has none).
    void RoomEntered(int index, const std::string& language);

private:
    void DropRoomObject(CChatRoom& room);
    // Makes the room object of a record and asks to enter; the control's refusal is thrown.
    static void MakeRoomObject(CChatRoom& room, const std::string& name, const std::string& key);
    void AskKeyAgain(const CRoomObject& room);
    void ShowMessage(int stringId);

    CChatHost host;
};
