#pragma once

#include "chattypes/ConnectionState.h"
#include "control/ControlOptions.h"
#include "control/ItemBag.h"
#include "control/RoomObject.h"
#include "control/Variant.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class CMsChatPr;
class CIrcRoom;

// The engine behind the control: one connection to one server, the registration handshake, the
// rooms the user is in, and the mapping of server lines to the control's events. Operations come
// in as Qt strings from the control's wrappers; events go out through the control's signals.
class CIrcSession : public QObject {
    Q_OBJECT
public:
    CIrcSession(CMsChatPr& control, const CControlOptions& options);
    ~CIrcSession() override;

    ConnectionState state() const;
    bool ircxMode() const;
    QString nickname() const;

    // Control-level operations.
    // `clientCertificate` names a PEM file with the user's certificate and key for SASL
    // EXTERNAL over TLS; empty for none.
    void connectAndLogOn(const QString& server, const QString& nickname, const QString& userName,
                         const QString& realName, const QString& password,
                         const QString& clientCertificate = {});
    void disconnect();
    void disconnect(const QString& quitMessage);
    // A line as the user typed it, checked by the caller; false without a connection.
    bool sendRawLine(const QByteArray& line);
    // OPER; false when the arguments cannot make the line or there is no connection.
    bool oper(const QString& name, const QString& password);
    void cancelLogOn();
    void listRooms(const CItemBag& query);
    void banUsers(const CItemBag& query, bool ban, const QString& reason, int minutes);
    void changeNickname(const QString& nickname);
    void setAway(bool away, const QString& text);
    void sendPrivateMessage(std::int32_t type, const QString& text, const QStringList& nicknames);

    // Room-level operations.
    void enterRoom(CIrcRoom& room, const QString& name, const QString& key);
    void leaveRoom(CIrcRoom& room, const QString& reason = {});
    void removeRoom(CIrcRoom& room);
    void sendRoomMessage(CIrcRoom& room, std::int32_t type, const QString& text);
    void inviteUser(CIrcRoom& room, const QString& nickname);
    void queryMemberProperty(CIrcRoom& room, const QString& property, const QString& nickname);
    void changeMemberProperty(CIrcRoom& room, const QString& property, std::int32_t value,
                              const QString& nickname);
    void banMembers(CIrcRoom& room, const CItemBag& query, bool ban);
    void kickMember(CIrcRoom& room, const QString& nickname, const QString& reason);
    void changeRoomProperty(CIrcRoom& room, const QString& property, const CVariant& value);
    CItemBag roomPropertyBag(const CIrcRoom& room, const QString& property) const;

    // Lines waiting behind flood control, and writing those it allows now (the queue's clock
    // may be a test's).
    int queuedLineCount() const;
    void writeAllowedLines();

    class Impl;

private:
    std::unique_ptr<Impl> d;
};
