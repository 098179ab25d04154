#include "chat/MemberHandlers.h"

#include "app/GabbexView.h"
#include "chat/ChatLog.h"
#include "chat/ChatRoom.h"
#include "chat/MemberEvents.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"

CMemberHandlers::CMemberHandlers(CGabbexView& view) : QObject(&view), view(view) {
    setObjectName(QStringLiteral("memberHandlers"));
    CMsChatPr* control = view.Control();
    if (!control)
        return;
    connect(control, &CMsChatPr::MemberListBegin, this,
            [this](const CRoomObject& room, std::int32_t) { MemberListBegin(room); });
    connect(control, &CMsChatPr::MemberListEnd, this,
            [this](const CRoomObject& room, std::int32_t) { MemberListEnd(room); });
    connect(control, &CMsChatPr::MemberJoined, this, &CMemberHandlers::MemberJoined);
    connect(control, &CMsChatPr::MemberLeft, this, &CMemberHandlers::MemberLeft);
    connect(control, &CMsChatPr::MemberPropertyChanged, this,
            &CMemberHandlers::MemberPropertyChanged);
    connect(control, &CMsChatPr::MemberKicked, this,
            [this](const CRoomObject& room, const std::string& nickname, const std::string&,
                   const std::string& reason) { MemberKicked(room, nickname, reason); });
}

void CMemberHandlers::MemberListBegin(const CRoomObject& room) {
    if (CChatRoom* record = view.RoomRecord(room))
        MemberEvents::ListBegin(*record);
}

void CMemberHandlers::MemberListEnd(const CRoomObject& room) {
    if (CChatRoom* record = view.RoomRecord(room))
        MemberEvents::ListEnd(*record);
}

void CMemberHandlers::MemberJoined(const CRoomObject& room, const std::string& nickname,
                                   const CItemBag& member) {
    if (CChatRoom* record = view.RoomRecord(room))
        MemberEvents::Joined(*record, nickname, member);
}

void CMemberHandlers::MemberLeft(const CRoomObject& room, const std::string& nickname) {
    if (CChatRoom* record = view.RoomRecord(room))
        MemberEvents::Left(*record, nickname);
}

void CMemberHandlers::MemberPropertyChanged(const CRoomObject& room, const std::string& nickname,
                                            const std::string& changedBy,
                                            const std::string& propertyName,
                                            const CVariant& oldValue, const CVariant& newValue) {
    if (CChatRoom* record = view.RoomRecord(room))
        MemberEvents::PropertyChanged(*record, view.ownNickname, nickname, changedBy, propertyName,
                                      oldValue, newValue);
}

void CMemberHandlers::MemberKicked(const CRoomObject& room, const std::string& nickname,
                                   const std::string& reason) {
    const CChatRoom* record = view.RoomRecord(room);
    if (!record)
        return;
    std::string roomName = record->roomName;
    try {
        roomName = room.RoomName();
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "room name of a kick:" << error.what();
    }
    view.Prompter().MessageBox(
        QString::fromStdString(MemberEvents::KickedText(nickname, roomName, reason)));
}
