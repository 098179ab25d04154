#pragma once

#include "chat/ChatHost.h"
#include "control/RoomObject.h"
#include "translation/LineTranslation.h"
#include "translation/TranslationFlow.h"
#include "translation/TranslationQueue.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <string>

class CChatRoom;
class CSendPreview;
class CTranslatedLines;

// The order of a view's conversation, and the Language menu.
//
// Translation calls run on worker threads. Each room's lines (messages, room-text lines and the
// member events' lines) appear in the order their events came: a line waiting for its
// translation holds back the later lines of its room only. Outgoing messages of a room go to the
// server in the order the user sent them there; a room never waits for another room's
// translation. What a line needs is captured when its event or command runs; a room that is gone
// by the time its line is ready drops the line.
class CSendReceive {
public:
    // Shows one line (or several) in the room whose record still exists.
    using ShowInRoom = std::function<void(CChatRoom& room)>;

    // translate is called on worker threads; it must be safe to call from several of them at
    // once and stay valid while the view lives. Attaches the Language menu's handlers.
    CSendReceive(const CChatHost& host, TranslateFunction translate, int workers = 4);
    ~CSendReceive();
    CSendReceive(const CSendReceive&) = delete;
    CSendReceive& operator=(const CSendReceive&) = delete;

    CTranslationQueue& Queue() { return queue; }
    const TranslateFunction& Translate() const { return *translate; }
    std::shared_ptr<const TranslateFunction> SharedTranslate() const { return translate; }
    // The language detector of the lines handled from now on (libcld2 unless set); an empty
    // function detects nothing, so every line takes the configured languages' flow.
    std::shared_ptr<const CLineTranslation::DetectFunction> SharedDetect() const { return detect; }
    void SetDetector(CLineTranslation::DetectFunction detector);

    // A line of a room, shown in arrival order with the room's other lines.
    void PostRoomLine(const CRoomObject& room, ShowInRoom show);
    // A line that first waits for work done on a worker thread.
    void PostRoomLine(const CRoomObject& room, CTranslationQueue::Work work, ShowInRoom show);
    // An event of a room that adds lines to its conversation, handled in the room's order
    // behind lines still waiting for a translation; its handler finds the record itself.
    void PostRoomEvent(const CRoomObject& room, std::function<void()> handle);
    // Something that goes to the server, in the order the user did it, after the given work.
    // The room's own line (the echo) follows in the room's order.
    void PostSend(const CRoomObject& room, CTranslationQueue::Work work, std::function<void()> send,
                  ShowInRoom echo);
    // Something that goes to the server after every send posted before it, in every room.
    void PostSend(std::function<void()> send);

    // The user is inside the room at tab index; language is the room's "Language" property.
    void SetRoomLanguageOnEntering(int index, const std::string& language);
    // A room closed: its waiting lines go when its record has gone.
    void ForgetGoneRoom(const CRoomObject& room);

private:
    void InstallLanguageCommands();
    CTranslationQueue::Deliver InRoom(const CRoomObject& room, ShowInRoom show) const;
    static CTranslationQueue::Key StreamOf(const CRoomObject& room);
    static CTranslationQueue::Key SendStreamOf(const CRoomObject& room);

    CChatHost host;
    std::shared_ptr<const TranslateFunction> translate;
    std::shared_ptr<const CLineTranslation::DetectFunction> detect;
    CTranslationQueue queue;
    // The original words of translated lines, Retry Translation and the Detect room language.
    std::unique_ptr<CTranslatedLines> translatedLines;
    // The line under the input box that shows what the room will read; a child of the view.
    QPointer<CSendPreview> preview;
    // The streams of what goes to the server: one per room that sent something.
    std::set<CTranslationQueue::Key> sendStreams;
};
