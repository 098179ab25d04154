/*
 * Builds every chat part of a view from the host and connects each event of the protocol control
 * to the parts that handle it. The parts are members built in declaration order, so each part
 * given to another's constructor already exists when it is passed. Every connection uses the
 * receiver object as its context. Events that add lines to a room's conversation are posted
 * through the conversation, so they wait behind that room's lines still being translated.
 * Connection events, room errors, invitations and private messages are handled at once. Without a
 * control, only the room-entered link and the highlighter are set up.
 */
#include "chat/ChatParts.h"

#include "chat/ChatRoom.h"
#include "chat/ViewState.h"
#include "control/MsChatPr.h"

// The parts are given this->store rather than the parameter, because the parameter has already
// been moved into the member by then; translate is likewise moved into the conversation.
CChatParts::CChatParts(const CChatHost& host, CMsChatPr* control, TranslateFunction translate,
                       CRegistryStore store, int workers)
    : host(host), store(std::move(store)), roomTabs(host), roomList(host, roomTabs),
      logon(host, this->store, roomList), members(host), alert(host, this->store),
      conversation(host, std::move(translate), workers),
      incoming(host, conversation, roomTabs, alert), sending(host, conversation),
      away(host, conversation, sending), memberOps(host), serverOps(host),
      roomProperties(host, conversation),
      slashCommands(host,
                    {roomTabs, roomList, sending, away, memberOps, serverOps, roomProperties}),
      completion(host), highlighter(this->store) {
    // The highlighter is declared after incoming, so it is not yet built when incoming is
    // constructed; it can only be attached here, in the body.
    incoming.SetHighlighter(&highlighter);
    // Entering a room gives the conversation that tab's room language.
    QObject::connect(&roomTabs, &CRoomTabs::RoomEntered, &receiver,
                     [this](int index, const std::string& language) {
                         conversation.SetRoomLanguageOnEntering(index, language);
                     });
    // Without a control, the parts exist but never receive control events.
    if (!control)
        return;
    WireConnection(control);
    WireRooms(control);
    WireRoomList(control);
    WireMembers(control);
    WireMessages(control);
    WireOperations(control);
}

void CChatParts::WireConnection(CMsChatPr* control) {
    // The state is mirrored before the logon reacts to it.
    QObject::connect(control, &CMsChatPr::ConnectionStateChanged, &receiver,
                     [this, control](ConnectionState newState) {
                         // The server protocol is read from the control only at Connected or
                         // later; for every earlier state the mirror records -1.
                         host.state.SetConnection(newState, newState >= ConnectionState::Connected
                                                                ? control->ServerProtocol()
                                                                : -1);
                         serverOps.ConnectionStateChanged(newState);
                         logon.ConnectionStateChanged(newState);
                     });
    // The third argument of the error event is not used.
    QObject::connect(control, &CMsChatPr::ConnectionError, &receiver,
                     [this](std::int32_t code, const std::string& description, const CVariant&) {
                         logon.ConnectionError(code, description);
                     });
    QObject::connect(control, &CMsChatPr::ServerTextReceived, &receiver,
                     [this](std::int32_t kind, const std::string& text) {
                         logon.ServerTextReceived(kind, text);
                     });
}

void CChatParts::WireRooms(CMsChatPr* control) {
    // The record of a room that closed is gone before its waiting lines are forgotten.
    QObject::connect(control, &CMsChatPr::RoomStateChanged, &receiver,
                     [this](const CRoomObject& room, std::int32_t state) {
                         roomTabs.RoomStateChanged(room, state);
                         // Only state 0 makes the conversation drop the room's pending events; any
                         // other state only updates the tabs.
                         if (state == 0)
                             conversation.ForgetGoneRoom(room);
                     });
    // Room errors and invitations bypass the room's queue and go straight to incoming.
    QObject::connect(
        control, &CMsChatPr::RoomError, &receiver,
        [this](const CRoomObject& room, std::int32_t code, const std::string& description) {
            incoming.RoomError(room, code, description);
        });
    QObject::connect(control, &CMsChatPr::InvitationReceived, &receiver,
                     [this](const std::string& roomName, const CItemBag& inviter) {
                         incoming.InvitationReceived(roomName, inviter);
                     });
}

void CChatParts::WireRoomList(CMsChatPr* control) {
    // Room properties with a room are the room's own; without one they are a listing row.
    QObject::connect(control, &CMsChatPr::RoomPropertiesReceived, &receiver,
                     [this](const CRoomObject& room, const CItemBag& properties) {
                         // The room list gets every report, whether or not it names a room.
                         roomList.RoomPropertiesReceived(room, properties);
                         // The room mode line takes its place behind the room's waiting lines.
                         if (!room.IsNull())
                             conversation.PostRoomEvent(room, [this, room, properties] {
                                 // The room and properties are captured by value, because the
                                 // posted event may run after this handler has returned.
                                 roomProperties.RoomPropertiesReceived(room, properties);
                             });
                     });
    QObject::connect(
        control, &CMsChatPr::RoomPropertyChanged, &receiver,
        [this](const CRoomObject& room, const std::string& changedBy, const std::string& property,
               const CVariant& oldValue, const CVariant& newValue) {
            // [=, this] copies every argument into the event. A property change is always posted,
            // with no null-room check, unlike the properties report above.
            conversation.PostRoomEvent(room, [=, this] {
                roomProperties.RoomPropertyChanged(room, changedBy, property, oldValue, newValue);
            });
        });
}

void CChatParts::WireMembers(CMsChatPr* control) {
    // The member events add lines to a room's conversation, so they take their place in the
    // room's order behind lines still waiting for a translation.
    const auto post = [this](const CRoomObject& room, auto handle) {
        // post wraps a call on the member handlers in a room event. handle is copied into that
        // event, so each handler lambda below captures its arguments by value.
        conversation.PostRoomEvent(room, [this, handle] { handle(members); });
    };
    QObject::connect(control, &CMsChatPr::MemberListBegin, &receiver,
                     [post](const CRoomObject& room, std::int32_t) {
                         // The count passed with the list events is not used.
                         post(room, [room](CMemberHandlers& m) { m.MemberListBegin(room); });
                     });
    QObject::connect(control, &CMsChatPr::MemberListEnd, &receiver,
                     [post](const CRoomObject& room, std::int32_t) {
                         post(room, [room](CMemberHandlers& m) { m.MemberListEnd(room); });
                     });
    QObject::connect(
        control, &CMsChatPr::MemberJoined, &receiver,
        [post](const CRoomObject& room, const std::string& nickname, const CItemBag& member) {
            post(room, [=](CMemberHandlers& m) { m.MemberJoined(room, nickname, member); });
        });
    QObject::connect(control, &CMsChatPr::MemberLeft, &receiver,
                     [post](const CRoomObject& room, const std::string& nickname) {
                         post(room, [=](CMemberHandlers& m) { m.MemberLeft(room, nickname); });
                     });
    QObject::connect(
        control, &CMsChatPr::MemberPropertyChanged, &receiver,
        [post](const CRoomObject& room, const std::string& nickname, const std::string& changedBy,
               const std::string& property, const CVariant& oldValue, const CVariant& newValue) {
            post(room, [=](CMemberHandlers& m) {
                m.MemberPropertyChanged(room, nickname, changedBy, property, oldValue, newValue);
            });
        });
    // The kicker's name (the third argument) is not passed on; only the nickname and the reason
    // are.
    QObject::connect(control, &CMsChatPr::MemberKicked, &receiver,
                     [post](const CRoomObject& room, const std::string& nickname,
                            const std::string&, const std::string& reason) {
                         post(room,
                              [=](CMemberHandlers& m) { m.MemberKicked(room, nickname, reason); });
                     });
}

void CChatParts::WireMessages(CMsChatPr* control) {
    QObject::connect(control, &CMsChatPr::RoomMessageReceived, &receiver,
                     [this](const CRoomObject& room, const std::string& sender, std::int32_t type,
                            const CVariant& text, const CVariant&, const CVariant&) {
                         // The sender is moved to the front of nickname completion before incoming
                         // handles the message. A room with no record skips this step, but the
                         // message is still passed on.
                         if (CChatRoom* record = host.state.RoomRecord(room))
                             CNickCompletion::Spoke(*record, sender);
                         incoming.RoomMessageReceived(room, sender, type, text);
                     });
    // Private messages have no room order to keep, so they go straight to incoming; the last
    // argument is not used.
    QObject::connect(
        control, &CMsChatPr::PrivateMessageReceived, &receiver,
        [this](const std::string& sender, std::int32_t type, const CVariant& text,
               const CVariant&) { incoming.PrivateMessageReceived(sender, type, text); });
}

void CChatParts::WireOperations(CMsChatPr* control) {
    QObject::connect(control, &CMsChatPr::UserPropertyChanged, &receiver,
                     [this](const std::string& nickname, const std::string&,
                            const std::string& property, const CVariant&,
                            const CVariant& newValue) {
                         // Only the nickname, the property and the new value reach server
                         // operations; who made the change and the old value are dropped.
                         serverOps.UserPropertyChanged(nickname, property, newValue);
                     });
    // A who-is answer is a line in its room, in the room's order.
    QObject::connect(control, &CMsChatPr::MemberPropertiesReceived, &receiver,
                     [this](const CRoomObject& room, const CItemBag& member) {
                         // An answer without a room has no room order to wait in, so it is handled
                         // at once.
                         if (room.IsNull())
                             members.MemberPropertiesReceived(room, member);
                         else
                             conversation.PostRoomEvent(room, [this, room, member] {
                                 members.MemberPropertiesReceived(room, member);
                             });
                     });
}
