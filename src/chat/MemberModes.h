#pragma once

#include "chattypes/ChatModes.h"

#include <cstdint>
#include <optional>
#include <string>

// The member mode bits are the control's: the same values are what the member commands send.

// The images of a member row, in the order of the member image strip.
enum MemberImage : int {
    ImageSpeaker = 0,  // speech balloon: may speak
    ImageHost = 1,     // gavel: host, owner or sysop
    ImageObserver = 2, // eyeglasses: no voice in a moderated room
    ImageIgnored = 3,  // prohibition sign
    ImageAway = 4,     // coffee cup
    ImageWindow = 5,   // framed window, not used by the member list
    MemberImageCount = 6,
};

// The image a member's role gives in a room with `roomModes`. Modes without any role bit give the
// speaker image, or the gavel for a sysop.
int RoleImage(std::int32_t memberModes, std::int32_t roomModes);

// The image of a row when the member is added from the listing or a join. A voiced participant
// keeps the balloon in a moderated room: he may speak there.
int JoinImage(std::int32_t memberModes, std::int32_t roomModes);

// Whether the modes of the user's own first row give host rights; empty when they say nothing.
std::optional<bool> JoinHostRight(std::int32_t memberModes);

// What one "Modes" change does to a member row.
struct MemberModeChange {
    std::string modeText;             // the words, joined by ", "
    std::optional<int> image;         // the row's new image, when a bit gives one
    std::optional<bool> ownHostRight; // the user's host right, when his own row changes
};

MemberModeChange ApplyMemberModes(std::int32_t oldModes, std::int32_t newModes,
                                  std::int32_t roomModes);
