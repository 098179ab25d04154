#pragma once

#include "chat/ChatHost.h"
#include "chattypes/ConnectionState.h"
#include "control/ItemBag.h"
#include "control/Variant.h"

#include <cstdint>
#include <string>

// The commands that act on the server rather than on a room: banning users from the server
// (and lifting a ban) and changing the user's own nickname; and the user's rights on the
// server, which the control reports as changes of his own "Modes".
class CServerOperations {
public:
    explicit CServerOperations(const CChatHost& host);

    void BanCommand();
    void NicknameCommand();
    // Asks the server for a new nickname, as the nickname dialog does.
    void ChangeNickname(const std::string& nickname);

    // The query a ban on the server sends: the value under the property's item, and the
    // operation's item unless the operation is "equal to".
    static void FillBanQuery(CItemBag& query, std::int32_t property, std::int32_t operation,
                             const std::string& value);

    void UserPropertyChanged(const std::string& nickname, const std::string& propertyName,
                             const CVariant& newValue);
    // Rights belong to one server: a new log-on starts without them.
    void ConnectionStateChanged(ConnectionState newState);

private:
    CChatHost host;
};
