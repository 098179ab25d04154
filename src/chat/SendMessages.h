#pragma once

#include "chat/ChatHost.h"

#include <cstdint>
#include <string>
#include <vector>

class CChatRoom;
class CSendReceive;

// What the user sends from the input pane to the room of the selected tab: ordinary text, an
// action, a thought, or a whisper to the members selected in the room's member list, each
// through the outgoing translation and echoed as the user's own line.
class CSendMessages {
public:
    CSendMessages(const CChatHost& host, CSendReceive& conversation);

    // Sends the input pane's text to the room of the selected tab and empties the pane.
    void SendFromInput(std::int32_t type);
    // Sends one text of one type from a room and echoes it; nothing when the room has no room
    // object. A whisper needs a selected member other than the sender.
    void SendText(CChatRoom& room, const std::string& nickname, std::int32_t type,
                  const std::string& typed);
    // A whisper of the input pane's text, translated into the given language instead of the
    // room's.
    void WhisperIn(std::int32_t language);

    // The nicknames of the selected rows in row order, at most 20. The control takes them as
    // they are; the closing repeat of the last one that some controls expect is left out, so
    // nobody gets a whisper twice.
    static std::vector<std::string> SelectedRecipients(const CChatRoom& room);

    static constexpr int kMaxRecipients = 20;

private:
    void InstallCommands();

    CChatHost host;
    CSendReceive& conversation;
};
