#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Something that arrived for the user in person: a whisper, a private message, an invitation,
// or a room line naming the user's nickname. The desktop may announce it while the window is in
// the background; text is what the user reads, after translation.
class CAttention {
public:
    enum class Kind { Whisper, PrivateMessage, Invitation, Mention };

    Kind kind = Kind::Whisper;
    std::string sender;
    // The room it belongs to; empty for a private message shown in the server pane.
    std::string room;
    std::string text;

    // The attention a room line calls for, if any: whispers always, other lines of people
    // talking when the shown text or the room text names ownNickname.
    static std::optional<CAttention> ForRoomLine(const std::string& room, const std::string& sender,
                                                 std::int32_t type, const std::string& shownText,
                                                 const std::string& roomText,
                                                 const std::string& ownNickname);

    // Whether text holds nickname as a word of its own, ignoring ASCII case: "ana:" and "@ana"
    // name ana, "banana" does not.
    static bool NamesNickname(const std::string& text, const std::string& nickname);
};
