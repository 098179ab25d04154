#pragma once

#include "chat/ChatHost.h"
#include "control/ItemBag.h"
#include "control/RoomObject.h"
#include "control/Variant.h"
#include "sound/ChatSounds.h"

#include <QDateTime>

#include <cstdint>
#include <string>

class CChatRoom;
class CHighlighter;
class CMessageAlert;
class CRoomTabs;
class CSendReceive;

// What other people say: room and private messages, room errors and invitations. Decides where
// a text goes (a room's conversation or the server pane), how it is cleaned and translated,
// which mark the room's tab gets and which message alert is raised.
class CIncomingMessages {
public:
    CIncomingMessages(const CChatHost& host, CSendReceive& conversation, CRoomTabs& roomTabs,
                      CMessageAlert& alert);

    // `when` is the server's time of the line (server-time), invalid when it gave none.
    void RoomMessageReceived(const CRoomObject& room, const std::string& sender, std::int32_t type,
                             const CVariant& text, const QDateTime& when = {});
    void PrivateMessageReceived(const std::string& sender, std::int32_t type, const CVariant& text,
                                const QDateTime& when = {});
    void RoomError(const CRoomObject& room, std::int32_t code, const std::string& description);
    void InvitationReceived(const std::string& roomName, const CItemBag& inviter);

    // Shows a received text in a room through the incoming translation, with its room-text line
    // when the room shows one.
    void ShowInRoom(CChatRoom& room, const std::string& sender, std::int32_t type,
                    const std::string& text, const QDateTime& when = {});

    // The time a line carries from the server (an ISO 8601 text), invalid when it has none or
    // the text is no time.
    static QDateTime ServerTime(const CVariant& value);

    // Lines that name the user are shown highlighted and mark their tab.
    void SetHighlighter(const CHighlighter* lines) { highlighter = lines; }

    // Whether a room message of this type and text is shown at all.
    static bool AcceptsRoomMessage(std::int32_t type, const CVariant& text);
    // The mark a room tab that is not selected gets for a message of this type.
    static int TabMarkFor(std::int32_t type);
    static CChatSounds::Event SoundFor(std::int32_t type);

    // The room error that asks for a key.
    static constexpr std::int32_t kKeyNeededError = 3067;

private:
    // An away notice changes the sender's row image: away, or back to the remembered image.
    static void MarkAway(CChatRoom& room, const std::string& sender, const std::string& text);
    void ShowPrivateInRoom(const std::string& sender, const std::string& text,
                           const QDateTime& when);
    void LogPrivateMessage(const std::string& sender, std::int32_t type, const std::string& text,
                           int style, const QDateTime& when);
    void Alert(CChatSounds::Event event);

    CChatHost host;
    CSendReceive& conversation;
    CRoomTabs& roomTabs;
    CMessageAlert& alert;
    const CHighlighter* highlighter = nullptr;
};
