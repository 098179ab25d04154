#include "LinkOpener.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "control/MsChatPr.h"

#include <memory>

void CLinkOpener::Attach(CGabbexView& view, const CIrcLink& link) {
    view.SetBeforeFirstLogIn([&view, link](CChatParts& parts) {
        parts.Logon().PresetServer(link.host.toStdString(), link.port.toStdString(), link.tls);
        if (!link.room.isEmpty())
            EnterAfterLogOn(view, link.room.toStdString());
    });
}

void CLinkOpener::EnterAfterLogOn(CGabbexView& view, const std::string& room) {
    if (!view.Control())
        return;
    // Connected after the chat parts, so the logon's own steps (the room list) run first.
    // Only the first logon enters the room: a later one may be to another server.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(view.Control(), &CMsChatPr::ConnectionStateChanged, &view,
                             [&view, room, once](ConnectionState state) {
                                 if (state != ConnectionState::LoggedOn)
                                     return;
                                 QObject::disconnect(*once);
                                 view.Chat().RoomTabs().EnterRoomByName(room, std::string());
                             });
}
