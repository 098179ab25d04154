#pragma once

#include "control/RoomObject.h"
#include "settings/RegistryStore.h"
#include "translation/TranslationFlow.h"
#include "translation/TranslationQueue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class CAwayMode;
class CChatRoom;
class CGabbexView;
class CIncomingMessages;
class CSendMessages;

// The conversation of a view: incoming messages, sending, away mode and the Language menu,
// attached to the view's control and command table.
//
// Translation calls run on worker threads. Each room's lines (messages, room-text lines and the
// member events' lines) appear in the order their events came: a line waiting for its
// translation holds back the later lines of its room only. Outgoing messages go to the server
// in the order the user sent them. What a line needs is captured when its event or command runs;
// a room that is gone by the time its line is ready drops the line.
class CSendReceive : public QObject {
    Q_OBJECT

public:
    // Shows one line (or several) in the room whose record still exists.
    using ShowInRoom = std::function<void(CChatRoom& room)>;

    // Attaches to a view whose control exists, after the rooms parts (installs them with the
    // given store when they are missing). translate is called on worker threads; it must be
    // safe to call from several of them at once and stay valid while the view lives.
    static CSendReceive* Install(CGabbexView& view, TranslateFunction translate,
                                 CRegistryStore store = CRegistryStore(), int workers = 4);
    // The same with the translation client of the running application (every call fails with
    // the error text when there is none).
    static CSendReceive* Install(CGabbexView& view);
    static CSendReceive* Of(const CGabbexView& view);

    CGabbexView& View() const { return view; }
    CTranslationQueue& Queue() { return queue; }
    const TranslateFunction& Translate() const { return *translate; }
    std::shared_ptr<const TranslateFunction> SharedTranslate() const { return translate; }
    CIncomingMessages& Incoming() const { return *incoming; }
    CSendMessages& Sending() const { return *sending; }
    CAwayMode& Away() const { return *away; }

    // A line of a room, shown in arrival order with the room's other lines.
    void PostRoomLine(const CRoomObject& room, ShowInRoom show);
    // A line that first waits for work done on a worker thread.
    void PostRoomLine(const CRoomObject& room, CTranslationQueue::Work work, ShowInRoom show);
    // Something that goes to the server, in the order the user did it, after the given work.
    // The room's own line (the echo) follows in the room's order.
    void PostSend(const CRoomObject& room, CTranslationQueue::Work work, std::function<void()> send,
                  ShowInRoom echo);
    // Something that goes to the server after every send posted before it.
    void PostSend(std::function<void()> send);

private:
    CSendReceive(CGabbexView& view, TranslateFunction translate, int workers);
    void RouteMemberEvents();
    void InstallLanguageCommands();
    void SetRoomLanguageOnEntering(int index, const std::string& language);
    void ForgetGoneRoom(const CRoomObject& room);
    CTranslationQueue::Deliver InRoom(const CRoomObject& room, ShowInRoom show) const;
    static CTranslationQueue::Key StreamOf(const CRoomObject& room);

    CGabbexView& view;
    std::shared_ptr<const TranslateFunction> translate;
    CTranslationQueue queue;
    // The one stream of everything that goes to the server.
    const char sendStream = 0;
    CIncomingMessages* incoming = nullptr;
    CSendMessages* sending = nullptr;
    CAwayMode* away = nullptr;
};
