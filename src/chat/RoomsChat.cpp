/*
 * Installs the chat parts on a view at most once. A second Install finds the first CRoomsChat
 * among the view's direct children and returns it, so logon, tabs, member handlers and alert are
 * never created twice.
 */
#include "chat/RoomsChat.h"

#include "app/GabbexView.h"
#include "chat/Logon.h"
#include "chat/MemberHandlers.h"
#include "chat/MessageAlert.h"
#include "chat/RoomTabs.h"

CRoomsChat::CRoomsChat(CGabbexView& view, CRegistryStore store)
    : QObject(&view), store(std::move(store)) {
    setObjectName(QStringLiteral("roomsChat"));
}

CRoomsChat* CRoomsChat::Install(CGabbexView& view, CRegistryStore store) {
    if (CRoomsChat* installed = view.findChild<CRoomsChat*>(QString(), Qt::FindDirectChildrenOnly))
        return installed;
    auto* chat = new CRoomsChat(view, std::move(store));
    new CLogon(view, chat->store);
    new CRoomTabs(view);
    new CMemberHandlers(view);
    new CMessageAlert(view, chat->store);
    return chat;
}
