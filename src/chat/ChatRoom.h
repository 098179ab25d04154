#pragma once

#include "control/RoomCollection.h"
#include "control/RoomObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CChatSettings;
class CHistory;
class CMemberListCtrl;
class QWidget;

// The record of one room tab: the room's state and the two panes it owns. The record owns its
// conversation pane and member list; destroying the record destroys them and releases the
// control's room object.
class CChatRoom {
public:
    // Makes the record and its panes: the conversation pane as a hidden child of historyParent
    // (the tab strip), the member list as a visible child of memberListParent (the view).
    CChatRoom(const CChatSettings& settings, QWidget* historyParent, QWidget* memberListParent);
    ~CChatRoom();
    CChatRoom(const CChatRoom&) = delete;
    CChatRoom& operator=(const CChatRoom&) = delete;

    std::int32_t tabIndex = 0;
    // The room name followed by the tab index in decimal: the object's key in the collection.
    std::string roomKey;
    CRoomCollection roomCollection;
    CRoomObject roomObject;
    std::string roomName;
    // The key the room was last entered with, for entering it again after a reconnection.
    std::string roomEnterKey;
    std::string topic;
    std::int32_t maxMemberCount = 0;
    std::int32_t roomModes = 0;
    // The room's properties have been reported at least once since it was entered.
    bool roomPropertiesReceived = false;
    // Language codes: 0 none, 1 English, 2 French, 3 German, 4 Italian, 5 Portuguese, 6 Spanish;
    // the room language may also be 7, Detect.
    std::int32_t inputLanguage = 0;
    std::int32_t readLanguage = 0;
    std::int32_t roomLanguage = 0;
    bool showRoomText = false;
    std::uint8_t memberListing = 0;
    std::uint8_t ownHostRight = 0;
    std::uint8_t languageFromServer = 0;
    // Who spoke in the room, the latest first: the order of nickname completion.
    std::vector<std::string> recentSpeakers;
    // Owned by the record; parented to their windows only so that they show there.
    CMemberListCtrl* memberList = nullptr;
    CHistory* history = nullptr;

    // The nickname of the first selected member row (row order), or empty: the target of the
    // member commands.
    std::string SelectedMember() const;

    // The width a member list gets when it is made; the view's layout keeps it.
    static constexpr int kMemberListWidth = 100;
};
