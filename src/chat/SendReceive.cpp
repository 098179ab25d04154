#include "chat/SendReceive.h"

#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/SendPreview.h"
#include "chat/TranslatedLines.h"
#include "chat/ViewState.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"

CSendReceive::CSendReceive(const CChatHost& host, TranslateFunction translateFunction, int workers)
    : host(host),
      translate(std::make_shared<const TranslateFunction>(std::move(translateFunction))),
      detect(std::make_shared<const CLineTranslation::DetectFunction>(
          CLineTranslation::DefaultDetector())),
      queue(workers) {
    InstallLanguageCommands();
    translatedLines = std::make_unique<CTranslatedLines>(host, *this);
    preview = new CSendPreview(host, *this);
}

CSendReceive::~CSendReceive() {
    delete preview.data();
}

void CSendReceive::SetDetector(CLineTranslation::DetectFunction detector) {
    detect = std::make_shared<const CLineTranslation::DetectFunction>(std::move(detector));
}

CTranslationQueue::Key CSendReceive::StreamOf(const CRoomObject& room) {
    return room.Impl().get();
}

CTranslationQueue::Key CSendReceive::SendStreamOf(const CRoomObject& room) {
    // An address inside the room's engine object: unique while the room lives, and the queued
    // lines hold the room, so it lives as long as its stream does.
    return reinterpret_cast<const char*>(room.Impl().get()) + 1;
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
    const CTranslationQueue::Key stream = SendStreamOf(room);
    sendStreams.insert(stream);
    if (!work) {
        queue.Post(stream, std::move(sendIfOpen));
        PostRoomLine(room, std::move(echo));
        return;
    }
    queue.Post(std::move(work),
               {{stream, std::move(sendIfOpen)}, {StreamOf(room), InRoom(room, std::move(echo))}});
}

void CSendReceive::PostRoomEvent(const CRoomObject& room, std::function<void()> handle) {
    queue.Post(StreamOf(room), std::move(handle));
}

void CSendReceive::PostSend(std::function<void()> send) {
    // A mark at the end of every room's send stream that still holds something; the send goes
    // when the last mark is reached. A later mark in a stream comes after an earlier one, so
    // these sends keep their own order too.
    std::vector<CTranslationQueue::Key> holding;
    for (auto stream = sendStreams.begin(); stream != sendStreams.end();) {
        if (queue.IsHolding(*stream)) {
            holding.push_back(*stream);
            ++stream;
        } else {
            stream = sendStreams.erase(stream);
        }
    }
    if (holding.empty()) {
        send();
        return;
    }
    auto marksLeft = std::make_shared<std::size_t>(holding.size());
    auto shared = std::make_shared<std::function<void()>>(std::move(send));
    for (CTranslationQueue::Key stream : holding) {
        queue.Post(stream, [marksLeft, shared] {
            if (--*marksLeft == 0)
                (*shared)();
        });
    }
}

void CSendReceive::ForgetGoneRoom(const CRoomObject& room) {
    // The room's send stream runs out on its own (its sends are skipped): a mark of a send of
    // every room may wait in it.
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
