/*
 * Turns member mode bits into the image a member row shows, into the host right that the user's
 * own row carries, and into the words that describe a mode change. The role helpers read one set
 * of modes and the room's modes. ApplyMemberModes compares old and new modes and walks a fixed
 * table of bits in order. Each gained bit appends its word and may overwrite the image or the host
 * right chosen by an earlier bit.
 */
#include "chat/MemberModes.h"

#include <array>

namespace {

using namespace MemberMode;

// True when any one of the given bits is set, not only when all of them are.
bool Has(std::int32_t modes, std::int32_t bits) {
    return (modes & bits) != 0;
}

bool HostLike(std::int32_t modes) {
    return Has(modes, Host | Owner);
}

// The image the "voice" bit restores: the role the member had before.
std::optional<int> VoicedImage(std::int32_t oldModes) {
    if (HostLike(oldModes))
        return ImageHost;
    if (Has(oldModes, Participant))
        return ImageSpeaker;
    return std::nullopt;
}

// Follows the same cases as VoicedImage: a host or owner gets the right back, a participant is
// told he has none, and any other modes leave the right unchanged.
std::optional<bool> VoicedHostRight(std::int32_t oldModes) {
    if (HostLike(oldModes))
        return true;
    if (Has(oldModes, Participant))
        return false;
    return std::nullopt;
}

// One mode bit and the word that names it in the change text.
struct BitRule {
    std::int32_t bit;
    const char* word;
};

// The order of the words and of the image updates.
constexpr std::array<BitRule, 12> kRules{{
    {Ignored, "ignored"},
    {NotIgnored, "not igored"},
    {Authorized, "authorized member"},
    {NotAuthorized, "not authorized member"},
    {Away, "away"},
    {Back, "not Away"},
    {Sysop, "sysop"},
    {Owner, "owner"},
    {Host, "host"},
    {Participant, "not host"},
    {Voice, "voice"},
    {NoVoice, "no voice"},
}};

} // namespace

// Host or owner comes first, then participant. A participant shows the observer image only when
// the room is moderated and he carries NoVoice. Modes with neither bit fall back to the gavel for
// a sysop, else the balloon.
int RoleImage(std::int32_t memberModes, std::int32_t roomModes) {
    if (HostLike(memberModes))
        return ImageHost;
    if (Has(memberModes, Participant)) {
        if (Has(roomModes, RoomMode::Moderated) && Has(memberModes, NoVoice))
            return ImageObserver;
        return ImageSpeaker;
    }
    return Has(memberModes, Sysop) ? ImageHost : ImageSpeaker;
}

// Unlike RoleImage, sysop counts as a host here. In a moderated room a participant turns observer
// when Voice is absent, whether or not NoVoice is set.
int JoinImage(std::int32_t memberModes, std::int32_t roomModes) {
    if (Has(memberModes, Sysop | Owner | Host))
        return ImageHost;
    if (Has(memberModes, Participant) && Has(roomModes, RoomMode::Moderated) &&
        !Has(memberModes, Voice))
        return ImageObserver;
    return ImageSpeaker;
}

std::optional<bool> JoinHostRight(std::int32_t memberModes) {
    if (Has(memberModes, Sysop | Owner | Host))
        return true;
    if (Has(memberModes, Participant))
        return false;
    return std::nullopt;
}

MemberModeChange ApplyMemberModes(std::int32_t oldModes, std::int32_t newModes,
                                  std::int32_t roomModes) {
    MemberModeChange change;
    // The bits set in the new modes and clear in the old ones. For example, old Host and new
    // Host|Away gives only Away; bits that were cleared add nothing.
    const std::int32_t gained = (oldModes ^ newModes) & newModes;
    // The rules run in table order, so a later gained bit wins the image. If Away and Host are
    // both gained, the row shows the gavel, because Host comes after Away.
    for (const BitRule& rule : kRules) {
        if (!Has(gained, rule.bit))
            continue;
        if (!change.modeText.empty())
            change.modeText += ", ";
        change.modeText += rule.word;
        switch (rule.bit) {
        case Ignored:
            change.image = ImageIgnored;
            break;
        case NotIgnored:
        case Back:
            // Coming back or being recognized again restores the image of the role held in the old
            // modes.
            change.image = RoleImage(oldModes, roomModes);
            break;
        case Away:
            change.image = ImageAway;
            break;
        case Sysop:
        case Owner:
        case Host:
            change.image = ImageHost;
            change.ownHostRight = true;
            break;
        case Participant:
            change.image = ImageSpeaker;
            change.ownHostRight = false;
            break;
        case Voice:
            // Voice changes nothing when the old modes held no role bit.
            if (auto image = VoicedImage(oldModes))
                change.image = image;
            if (auto right = VoicedHostRight(oldModes))
                change.ownHostRight = right;
            break;
        case NoVoice:
            // A host who loses his voice stays a host.
            if (HostLike(newModes)) {
                change.image = ImageHost;
            } else {
                change.image = ImageObserver;
                change.ownHostRight = false;
            }
            break;
        // Authorized and NotAuthorized only add their words.
        default:
            break;
        }
    }
    return change;
}
