#pragma once

#include "chat/ChatHost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CChatRoom;
class CVariant;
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
    // A whisper to a nickname given with the command rather than selected in the member list,
    // with the same translation, checks and echo.
    void WhisperTo(CChatRoom& room, const std::string& nickname, const std::string& target,
                   const std::string& typed);

    // Reads what Enter is about to send: true when the line was taken as a command (which then
    // empties the pane itself when it runs); otherwise the text to send, possibly rewritten.
    using LineReader = std::function<bool(std::string& text)>;
    void SetLineReader(LineReader reader) { lineReader = std::move(reader); }

    // The nicknames of the selected rows in row order, at most 20. The control takes them as
    // they are; the closing repeat of the last one that some controls expect is left out, so
    // nobody gets a whisper twice.
    static std::vector<std::string> SelectedRecipients(const CChatRoom& room);

    static constexpr int kMaxRecipients = 20;

private:
    void InstallCommands();
    // Translates, sends and echoes one checked text; target and recipients belong to whispers.
    void Send(CChatRoom& room, const std::string& nickname, std::int32_t type,
              const std::string& typed, const std::string& target, const CVariant& recipients);

    CChatHost host;
    CSendReceive& conversation;
    LineReader lineReader;
};
