/*
 * Each handler finds the room record through host.state and passes the event to MemberEvents, and
 * an event for a room with no record is dropped. A property change copies the user's nickname out
 * of the state and writes it back afterwards. A who-is answer that names no room goes to the
 * server pane. A kick shows a modal box and only then looks the room up again to remove the row.
 */
#include "chat/MemberHandlers.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/MemberEvents.h"
#include "chat/Prompter.h"
#include "chat/ViewState.h"
#include "control/DispatchException.h"
#include "display/History.h"
#include "settings/TextFormatData.h"

void CMemberHandlers::MemberListBegin(const CRoomObject& room) {
    if (CChatRoom* record = host.state.RoomRecord(room))
        MemberEvents::ListBegin(*record);
}

void CMemberHandlers::MemberListEnd(const CRoomObject& room) {
    if (CChatRoom* record = host.state.RoomRecord(room))
        MemberEvents::ListEnd(*record);
}

void CMemberHandlers::MemberJoined(const CRoomObject& room, const std::string& nickname,
                                   const CItemBag& member) {
    if (CChatRoom* record = host.state.RoomRecord(room))
        MemberEvents::Joined(*record, nickname, member);
}

void CMemberHandlers::MemberLeft(const CRoomObject& room, const std::string& nickname) {
    if (CChatRoom* record = host.state.RoomRecord(room))
        MemberEvents::Left(*record, nickname);
}

void CMemberHandlers::MemberPropertyChanged(const CRoomObject& room, const std::string& nickname,
                                            const std::string& changedBy,
                                            const std::string& propertyName,
                                            const CVariant& oldValue, const CVariant& newValue) {
    CChatRoom* record = host.state.RoomRecord(room);
    if (!record)
        return;
    // The user's own nickname follows a change of his name.
    std::string ownNickname = host.state.OwnNickname();
    MemberEvents::PropertyChanged(*record, ownNickname, nickname, changedBy, propertyName, oldValue,
                                  newValue);
    host.state.SetOwnNickname(std::move(ownNickname));
}

void CMemberHandlers::MemberPropertiesReceived(const CRoomObject& room, const CItemBag& member) {
    CHistory* pane = nullptr;
    // A null room means the who-is was not asked in a room, so the answer goes to the server pane;
    // a room without a record gets nothing.
    if (room.IsNull()) {
        pane = host.panes.ServerPane();
    } else if (const CChatRoom* record = host.state.RoomRecord(room)) {
        pane = record->history;
    }
    if (pane)
        pane->AppendStyled(StyleNotice, MemberEvents::WhoIsText(member));
}

void CMemberHandlers::MemberKicked(const CRoomObject& room, const std::string& nickname,
                                   const std::string& reason) {
    const CChatRoom* record = host.state.RoomRecord(room);
    if (!record)
        return;
    // The record's name is the fallback, used when the control fails to give one; the failure is
    // only logged at debug level.
    std::string roomName = record->roomName;
    try {
        roomName = room.RoomName();
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "room name of a kick:" << error.what();
    }
    host.prompter.MessageBox(
        QString::fromStdString(MemberEvents::KickedText(nickname, roomName, reason)));
    // The box was modal: the room may be gone by now.
    if (CChatRoom* after = host.state.RoomRecord(room))
        MemberEvents::Kicked(*after, nickname);
}
