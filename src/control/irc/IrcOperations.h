#pragma once

#include "control/ItemBag.h"
#include "control/Variant.h"
#include "control/irc/IrcListing.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcSession.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class IrcLifecycle;
class IrcRoomModel;

// The commands the control sends: each operation checks its arguments and the state, builds its
// lines and remembers what a later reply or error needs (the room of the last operation on a
// nickname, the pending who-is queries).
class IrcOperations {
public:
    using RoomPtr = std::shared_ptr<CIrcRoom>;

    // A who-is query asked for a member of a room, filled in as the replies arrive.
    struct WhoisRequest {
        QString folded;
        std::weak_ptr<CIrcRoom> room;
        CItemBag bag;
        bool failed = false;
        bool away = false;
        bool sysop = false;
    };

    IrcOperations(CIrcSession::Impl& session, IrcLifecycle& link, IrcRoomModel& model);

    // Control-level operations.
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
    void queryMemberProperty(CIrcRoom& room, const QString& nickname);
    void changeMemberProperty(CIrcRoom& room, const QString& property, std::int32_t value,
                              const QString& nickname);
    void banMembers(CIrcRoom& room, const CItemBag& query, bool ban);
    void kickMember(CIrcRoom& room, const QString& nickname, const QString& reason);
    void changeRoomProperty(CIrcRoom& room, const QString& property, const CVariant& value);
    CItemBag roomPropertyBag(const CIrcRoom& room, const QString& property) const;

    // What replies and errors look up.
    WhoisRequest* whoisFor(const QString& folded);
    std::optional<WhoisRequest> takeWhois(const QString& folded);
    void whoisFailed(const QString& folded);
    RoomPtr roomOfNickOperation(const QString& folded) const;
    RoomPtr roomOfLastMode() const { return lastModeRoom.lock(); }
    void clearWhois() { whois.clear(); }
    // The query of the last listing asked for: rows it does not pass are not reported.
    const IrcListing::Query& listingQuery() const { return listing; }
    // Forgets what belonged to the previous connection.
    void reset();

private:
    bool insideOrReport(CIrcRoom& room);
    bool nicknameOrReport(CIrcRoom& room, const QString& nick);
    void reportError(int kind, const QString& text);
    QList<QByteArray> serverBanLines(const QString& nick, const QString& op, const QString& user,
                                     const QString& ip, bool ban, const QString& why,
                                     int minutes) const;

    CIrcSession::Impl& session;
    IrcLifecycle& link;
    IrcRoomModel& model;
    std::deque<WhoisRequest> whois;
    QHash<QString, std::weak_ptr<CIrcRoom>> nickOps; // casefolded nick -> room of the last op
    std::weak_ptr<CIrcRoom> lastModeRoom;
    IrcListing::Query listing;
};
