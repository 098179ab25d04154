#pragma once

#include "chat/AwayMode.h"
#include "chat/ChatHost.h"
#include "chat/Highlighter.h"
#include "chat/IncomingMessages.h"
#include "chat/Logon.h"
#include "chat/MemberHandlers.h"
#include "chat/MemberOperations.h"
#include "chat/MessageAlert.h"
#include "chat/NickCompletion.h"
#include "chat/RoomList.h"
#include "chat/RoomProperties.h"
#include "chat/RoomTabs.h"
#include "chat/SendMessages.h"
#include "chat/SendReceive.h"
#include "chat/ServerOperations.h"
#include "chat/SlashCommands.h"
#include "settings/RegistryStore.h"
#include "translation/TranslationFlow.h"

#include <QObject>

class CMsChatPr;

// Every chat part of a view (logon, rooms, the room list, members, the message alert and the
// conversation), made and wired to each other, to the command table and to the control's events
// here, once. Each event of the control has one connection, which calls the parts that handle it in
// a fixed order; an event nobody handles is not connected.
class CChatParts {
public:
    // The view's control must exist when it is given; translate is called on worker threads.
    CChatParts(const CChatHost& host, CMsChatPr* control, TranslateFunction translate,
               CRegistryStore store = CRegistryStore(), int workers = 4);
    CChatParts(const CChatParts&) = delete;
    CChatParts& operator=(const CChatParts&) = delete;

    CLogon& Logon() { return logon; }
    CRoomList& RoomList() { return roomList; }
    CRoomTabs& RoomTabs() { return roomTabs; }
    CMemberHandlers& Members() { return members; }
    CMessageAlert& Alert() { return alert; }
    CSendReceive& Conversation() { return conversation; }
    CIncomingMessages& Incoming() { return incoming; }
    CSendMessages& Sending() { return sending; }
    CAwayMode& Away() { return away; }
    CMemberOperations& MemberOps() { return memberOps; }
    CServerOperations& ServerOps() { return serverOps; }
    CRoomProperties& RoomProperties() { return roomProperties; }
    CSlashCommands& Commands() { return slashCommands; }
    CNickCompletion& Completion() { return completion; }
    CHighlighter& Highlighter() { return highlighter; }

private:
    void WireConnection(CMsChatPr* control);
    void WireRooms(CMsChatPr* control);
    void WireRoomList(CMsChatPr* control);
    void WireMembers(CMsChatPr* control);
    void WireMessages(CMsChatPr* control);
    void WireOperations(CMsChatPr* control);

    CChatHost host;
    CRegistryStore store;
    CRoomTabs roomTabs;
    CRoomList roomList;
    CLogon logon;
    CMemberHandlers members;
    CMessageAlert alert;
    CSendReceive conversation;
    CIncomingMessages incoming;
    CSendMessages sending;
    CAwayMode away;
    CMemberOperations memberOps;
    CServerOperations serverOps;
    CRoomProperties roomProperties;
    CSlashCommands slashCommands;
    CNickCompletion completion;
    CHighlighter highlighter;
    // The receiver of the control's events: made last and gone first, so no event reaches a
    // part that is being destroyed.
    QObject receiver;
};
