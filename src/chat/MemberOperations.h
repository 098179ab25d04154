#pragma once

#include "chat/ChatHost.h"

#include <cstdint>
#include <functional>
#include <string>

class CRoomObject;

// The commands that act on a member of the current room: kick, kick and ban, host,
// participant, speaker, observer, ignore, recognize and who is, all aimed at the member
// selected in the room's member list; and invite, aimed at a nickname the user types. Each
// turns into calls on the room's object; the answers come back as member events.
class CMemberOperations {
public:
    explicit CMemberOperations(const CChatHost& host);

    void Kick();
    void KickAndBan();
    // Sets one member mode bit on the selected member (host, participant, voice, ignore...).
    void SetMode(std::int32_t mode);
    void WhoIs();
    void Invite();

    // The same operations on a nickname given with the command instead of the selected member
    // or the dialog's, in the current room.
    void Kick(const std::string& nickname, const std::string& reason);
    void WhoIs(const std::string& nickname);
    void Invite(const std::string& nickname);

private:
    // The current room and its selected member, or false when there is no room to act on.
    bool Target(CRoomObject& room, std::string& nickname) const;
    // Runs one call on the room's object while a tab still holds the room; a call the control
    // cannot make is reported.
    void Call(const CRoomObject& room, const std::function<void(CRoomObject&)>& call);
    // Refuses the user himself as the target of a kick or a ban.
    bool RefuseSelf(const std::string& nickname);
    // The kick reason from the dialog, or false when the user cancelled.
    bool AskReason(std::string& reason);
    void BanFromRoom(const CRoomObject& room, const std::string& nickname);

    CChatHost host;
};
