#pragma once

#include "chattypes/ConnectionState.h"
#include "control/ControlOptions.h"
#include "control/ItemBag.h"
#include "control/RoomCollection.h"
#include "control/RoomObject.h"
#include "control/Variant.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class CIrcSession;

// The chat protocol control: a QObject (not a widget) that the view creates and drives. Every
// operation is a plain call; everything that happens on the server comes back as one of the 22
// events, which are the Qt signals below, named after the events, with the events' arguments in
// order. Signals are emitted on the thread that owns the control (the user-interface thread) and
// are meant for direct connections. The control keeps delivering events while a handler runs a
// nested event loop (a modal dialog): events raised meanwhile are delivered in order from inside
// that loop, and the control's state is consistent whenever a signal is emitted.
//
// Texts are UTF-8. A failed call throws CDispatchException.
class CMsChatPr : public QObject {
    Q_OBJECT
public:
    // Null when the control cannot be created (the view then reports that and ends).
    static CMsChatPr* Create(QObject* parent, const CControlOptions& options = {});
    ~CMsChatPr() override;

    // 0 IRC, 1 IRCX (only while the server has confirmed IRCX mode).
    std::int32_t ServerProtocol() const;
    CRoomCollection RoomCollection() const;
    CItemBag NewItemBag() const;

    // server is "host", "host:port", "[v6]:port", or "host:+port" for TLS; port 6697 is TLS too.
    void ConnectAndLogOn(const std::string& server, const std::string& nickname,
                         const CVariant& userName, const CVariant& realName,
                         const CVariant& password, const CVariant& reserved = {});
    void Disconnect();
    void CancelLogOn();
    void ListRooms(const CItemBag& query);
    void BanUsers(const CItemBag& query, std::int32_t ban, const CVariant& reason,
                  const CVariant& minutes);
    void ChangeNickname(const std::string& nickname);
    void SetAway(std::int32_t away, const CVariant& text);
    // A whisper from a room is type 0 with the recipients' nicknames as a string array.
    void SendPrivateMessage(std::int32_t type, const CVariant& text, const CVariant& nicknames,
                            const CVariant& reserved = {});

    // The last state reported by ConnectionStateChanged.
    ::ConnectionState State() const;
    // The nickname the server knows us by (empty before 001).
    std::string Nickname() const;
    // The engine, for tests and benchmarks of the control's own code.
    CIrcSession& Session() const { return *session; }

signals:
    void ConnectionStateChanged(::ConnectionState newState);
    void ConnectionError(std::int32_t code, const std::string& description, const CVariant& unused);
    void RoomStateChanged(const CRoomObject& room, std::int32_t newState);
    void RoomError(const CRoomObject& room, std::int32_t code, const std::string& description);
    void MemberListBegin(const CRoomObject& room, std::int32_t unused);
    void MemberListEnd(const CRoomObject& room, std::int32_t unused);
    void MemberJoined(const CRoomObject& room, const std::string& nickname, const CItemBag& member);
    void MemberLeft(const CRoomObject& room, const std::string& nickname);
    void UserPropertiesReceived(const CItemBag& user);
    void UserPropertyChanged(const std::string& nickname, const std::string& unused,
                             const std::string& propertyName, const CVariant& oldValue,
                             const CVariant& newValue);
    void MemberPropertiesReceived(const CRoomObject& room, const CItemBag& member);
    void MemberPropertyChanged(const CRoomObject& room, const std::string& nickname,
                               const std::string& changedBy, const std::string& propertyName,
                               const CVariant& oldValue, const CVariant& newValue);
    void MemberKicked(const CRoomObject& room, const std::string& nickname,
                      const std::string& unused, const std::string& reason);
    // room is null for one row of a room listing.
    void RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties);
    void RoomPropertyChanged(const CRoomObject& room, const std::string& changedBy,
                             const std::string& propertyName, const CVariant& oldValue,
                             const CVariant& newValue);
    void IgnoredEvent125(const CItemBag& object);
    void InvitationReceived(const std::string& roomName, const CItemBag& inviter);
    void IgnoredEvent127(const CItemBag& first, const CItemBag& second, std::int32_t value);
    void PrivateMessageReceived(const std::string& sender, std::int32_t type, const CVariant& text,
                                const CVariant& unused);
    void ServerTextReceived(std::int32_t kind, const std::string& text);
    void RoomMessageReceived(const CRoomObject& room, const std::string& sender, std::int32_t type,
                             const CVariant& text, const CVariant& unused1,
                             const CVariant& unused2);
    void IgnoredEvent131(const std::string& first, const std::string& second, const CVariant& value,
                         bool* flag);

private:
    CMsChatPr(QObject* parent, const CControlOptions& options);
    CIrcSession* session = nullptr;
    std::shared_ptr<CRoomCollection::Data> collection;
};
