#include "chat/SendReceive.h"

#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/ViewState.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"

CSendReceive::CSendReceive(const CChatHost& host, TranslateFunction translateFunction, int workers)
    : host(host),
      translate(std::make_shared<const TranslateFunction>(std::move(translateFunction))),
      queue(workers) {
    InstallLanguageCommands();
}

CTranslationQueue::Key CSendReceive::StreamOf(const CRoomObject& room) {
    return room.Impl().get();
}

CTranslationQueue::Deliver CSendReceive::InRoom(const CRoomObject& room, ShowInRoom show) const {
    return [this, room, show = std::move(show)] {
        if (CChatRoom* record = host.state.RoomRecord(room))
            show(*record);
    };
}

void CSendReceive::PostRoomLine(const CRoomObject& room, ShowInRoom show) {
    queue.Post(StreamOf(room), InRoom(room, std::move(show)));
}

void CSendReceive::PostRoomLine(const CRoomObject& room, CTranslationQueue::Work work,
                                ShowInRoom show) {
    if (!work) {
        PostRoomLine(room, std::move(show));
        return;
    }
    queue.Post(StreamOf(room), std::move(work), InRoom(room, std::move(show)));
}

void CSendReceive::PostSend(const CRoomObject& room, CTranslationQueue::Work work,
                            std::function<void()> send, ShowInRoom echo) {
    // A message for a room that has gone meanwhile is not sent.
    CTranslationQueue::Deliver sendIfOpen = [this, room, send = std::move(send)] {
        if (host.state.RoomRecord(room))
            send();
    };
    if (!work) {
        queue.Post(&sendStream, std::move(sendIfOpen));
        PostRoomLine(room, std::move(echo));
        return;
    }
    queue.Post(std::move(work), {{&sendStream, std::move(sendIfOpen)},
                                 {StreamOf(room), InRoom(room, std::move(echo))}});
}

void CSendReceive::PostRoomEvent(const CRoomObject& room, std::function<void()> handle) {
    queue.Post(StreamOf(room), std::move(handle));
}

void CSendReceive::PostSend(std::function<void()> send) {
    queue.Post(&sendStream, std::move(send));
}

void CSendReceive::ForgetGoneRoom(const CRoomObject& room) {
    if (!host.state.RoomRecord(room))
        queue.Drop(StreamOf(room));
}

void CSendReceive::InstallLanguageCommands() {
    CCommandTable& commands = host.commands;
    for (std::int32_t code = 0; code < kLanguageCount; ++code) {
        commands.SetHandler(kInputLanguageCommands[std::size_t(code)], [this, code] {
            if (CChatRoom* room = host.state.CurrentRoom()) {
                room->inputLanguage = code;
                room->readLanguage = code;
            }
        });
        commands.SetHandler(kReadLanguageCommands[std::size_t(code)], [this, code] {
            if (CChatRoom* room = host.state.CurrentRoom())
                room->readLanguage = code;
        });
        commands.SetHandler(kRoomLanguageCommands[std::size_t(code)], [this, code] {
            CChatRoom* room = host.state.CurrentRoom();
            if (room && !room->languageFromServer)
                room->roomLanguage = code;
        });
    }
    commands.SetHandler(ID_VIEW_ROOM_TEXT, [this] {
        if (CChatRoom* room = host.state.CurrentRoom())
            room->showRoomText = !room->showRoomText;
    });
}

void CSendReceive::SetRoomLanguageOnEntering(int index, const std::string& language) {
    CChatRoom* room = host.state.RoomAt(index);
    if (!room)
        return;
    // A server without the property leaves the room language as the user set it.
    if (language.empty())
        room->languageFromServer = 0;
    else
        SetRoomLanguageFromServer(*room, language);
}
