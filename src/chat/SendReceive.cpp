#include "chat/SendReceive.h"

#include "app/CommandTable.h"
#include "app/GabbexApp.h"
#include "app/GabbexView.h"
#include "chat/AwayMode.h"
#include "chat/ChatRoom.h"
#include "chat/IncomingMessages.h"
#include "chat/MemberHandlers.h"
#include "chat/RoomTabs.h"
#include "chat/RoomsChat.h"
#include "chat/SendMessages.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"
#include "translation/TranslationClient.h"
#include "translation/rpc/RpcStatus.h"

#include <QPointer>

CSendReceive::CSendReceive(CGabbexView& view, TranslateFunction translateFunction, int workers)
    : QObject(&view), view(view),
      translate(std::make_shared<const TranslateFunction>(std::move(translateFunction))),
      queue(workers) {
    setObjectName(QStringLiteral("sendReceive"));
}

CSendReceive* CSendReceive::Install(CGabbexView& view, TranslateFunction translate,
                                    CRegistryStore store, int workers) {
    if (CSendReceive* installed = Of(view))
        return installed;
    CRoomsChat::Install(view, std::move(store));
    auto* conversation = new CSendReceive(view, std::move(translate), workers);
    conversation->incoming = new CIncomingMessages(*conversation);
    conversation->sending = new CSendMessages(*conversation);
    conversation->away = new CAwayMode(*conversation);
    conversation->RouteMemberEvents();
    conversation->InstallLanguageCommands();
    if (CRoomTabs* tabs = CRoomTabs::Of(view)) {
        connect(tabs, &CRoomTabs::RoomEntered, conversation,
                &CSendReceive::SetRoomLanguageOnEntering);
    }
    if (CMsChatPr* control = view.Control()) {
        // Connected after the room tabs, so the record of a room that closed is gone already.
        connect(control, &CMsChatPr::RoomStateChanged, conversation,
                [conversation](const CRoomObject& room, std::int32_t state) {
                    if (state == 0)
                        conversation->ForgetGoneRoom(room);
                });
    }
    return conversation;
}

CSendReceive* CSendReceive::Install(CGabbexView& view) {
    CGabbexApp* app = CGabbexApp::Instance();
    const CTranslationClient* client = app ? &app->Translation() : nullptr;
    return Install(view, [client](std::int32_t direction, const std::string& text) {
        return client ? client->GetTranslation(direction, text)
                      : TranslationErrorText(rpc::status::invalidBinding);
    });
}

CSendReceive* CSendReceive::Of(const CGabbexView& view) {
    return view.findChild<CSendReceive*>(QString(), Qt::FindDirectChildrenOnly);
}

CTranslationQueue::Key CSendReceive::StreamOf(const CRoomObject& room) {
    return room.Impl().get();
}

CTranslationQueue::Deliver CSendReceive::InRoom(const CRoomObject& room, ShowInRoom show) const {
    return [this, room, show = std::move(show)] {
        if (CChatRoom* record = view.RoomRecord(room))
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
        if (view.RoomRecord(room))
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

void CSendReceive::PostSend(std::function<void()> send) {
    queue.Post(&sendStream, std::move(send));
}

void CSendReceive::ForgetGoneRoom(const CRoomObject& room) {
    if (!view.RoomRecord(room))
        queue.Drop(StreamOf(room));
}

void CSendReceive::RouteMemberEvents() {
    // The member events add lines to a room's conversation, so they take their place in the
    // room's order behind lines still waiting for a translation. The member handlers stay what
    // they are; only their events now pass through the room's order.
    CMsChatPr* control = view.Control();
    QPointer<CMemberHandlers> members =
        view.findChild<CMemberHandlers*>(QString(), Qt::FindDirectChildrenOnly);
    if (!control || !members)
        return;
    disconnect(control, nullptr, members.data(), nullptr);
    const auto post = [this, members](const CRoomObject& room, auto handle) {
        queue.Post(StreamOf(room), [members, handle] {
            if (members)
                handle(*members);
        });
    };
    connect(control, &CMsChatPr::MemberListBegin, this,
            [post](const CRoomObject& room, std::int32_t) {
                post(room, [room](CMemberHandlers& m) { m.MemberListBegin(room); });
            });
    connect(control, &CMsChatPr::MemberListEnd, this,
            [post](const CRoomObject& room, std::int32_t) {
                post(room, [room](CMemberHandlers& m) { m.MemberListEnd(room); });
            });
    connect(control, &CMsChatPr::MemberJoined, this,
            [post](const CRoomObject& room, const std::string& nickname, const CItemBag& member) {
                post(room, [=](CMemberHandlers& m) { m.MemberJoined(room, nickname, member); });
            });
    connect(control, &CMsChatPr::MemberLeft, this,
            [post](const CRoomObject& room, const std::string& nickname) {
                post(room, [=](CMemberHandlers& m) { m.MemberLeft(room, nickname); });
            });
    connect(
        control, &CMsChatPr::MemberPropertyChanged, this,
        [post](const CRoomObject& room, const std::string& nickname, const std::string& changedBy,
               const std::string& property, const CVariant& oldValue, const CVariant& newValue) {
            post(room, [=](CMemberHandlers& m) {
                m.MemberPropertyChanged(room, nickname, changedBy, property, oldValue, newValue);
            });
        });
    connect(control, &CMsChatPr::MemberKicked, this,
            [post](const CRoomObject& room, const std::string& nickname, const std::string&,
                   const std::string& reason) {
                post(room, [=](CMemberHandlers& m) { m.MemberKicked(room, nickname, reason); });
            });
}

void CSendReceive::InstallLanguageCommands() {
    CCommandTable& commands = view.Commands();
    for (std::int32_t code = 0; code < kLanguageCount; ++code) {
        commands.SetHandler(kInputLanguageCommands[std::size_t(code)], [this, code] {
            if (CChatRoom* room = view.CurrentRoom()) {
                room->inputLanguage = code;
                room->readLanguage = code;
            }
        });
        commands.SetHandler(kReadLanguageCommands[std::size_t(code)], [this, code] {
            if (CChatRoom* room = view.CurrentRoom())
                room->readLanguage = code;
        });
        commands.SetHandler(kRoomLanguageCommands[std::size_t(code)], [this, code] {
            CChatRoom* room = view.CurrentRoom();
            if (room && !room->languageFromServer)
                room->roomLanguage = code;
        });
    }
    commands.SetHandler(ID_VIEW_ROOM_TEXT, [this] {
        if (CChatRoom* room = view.CurrentRoom())
            room->showRoomText = !room->showRoomText;
    });
}

void CSendReceive::SetRoomLanguageOnEntering(int index, const std::string& language) {
    if (index < CGabbexView::kFirstRoomTab || index >= CGabbexView::kRoomSlots)
        return;
    CChatRoom* room = view.rooms[std::size_t(index)].get();
    if (!room)
        return;
    // A server without the property leaves the room language as the user set it.
    if (language.empty())
        room->languageFromServer = 0;
    else
        SetRoomLanguageFromServer(*room, language);
}
