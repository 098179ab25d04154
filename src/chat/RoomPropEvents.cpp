/*
 * Applies room property reports and changes from the server to a CChatRoom record, and writes a
 * mode line into the room's history whenever modes are set. Received handles a whole property bag
 * on entering, and Changed handles one property at a time. Both store the new modes first, then
 * pass the old modes to the member-event code, so it has both the new and the old value.
 */
#include "chat/RoomPropEvents.h"

#include "chat/ChatRoom.h"
#include "chat/MemberEvents.h"
#include "chattypes/ChatModes.h"
#include "control/RoomLookup.h"
#include "display/History.h"
#include "settings/TextFormatData.h"
#include "translation/Languages.h"

#include <algorithm>

namespace {

// The modes are stored even when the room has no history; only the line is skipped then.
void SetModes(CChatRoom& room, const std::string& setter, std::int32_t modes) {
    room.roomModes = modes;
    if (room.history)
        room.history->AppendStyled(StyleMode, RoomPropEvents::RoomModeLine(setter, modes));
}

// A limit below zero, from a server that sent nonsense, means none.
std::int32_t Limit(const CVariant& value) {
    // -5 is stored as 0, the same as a server's 0.
    return std::max<std::int32_t>(value.Deref().ToLong(), 0);
}

} // namespace

namespace RoomPropEvents {

std::string RoomModeText(std::int32_t roomModes) {
    // Only the invite-only and moderated bits are described; both set gives "invite only,
    // moderated".
    std::string text = (roomModes & RoomMode::InviteOnly) ? "invite only" : "free entry";
    text += ", ";
    text += (roomModes & RoomMode::Moderated) ? "moderated" : "free speech";
    return text;
}

std::string RoomModeLine(const std::string& setter, std::int32_t roomModes) {
    return "*** " + setter + " sets room mode: " + RoomModeText(roomModes) + " ***\n";
}

void Received(CChatRoom& room, const CItemBag& properties) {
    // A null bag leaves roomPropertiesReceived unset, so the next real report still counts as the
    // first.
    if (properties.IsNull())
        return;
    WalkBag(properties, [&room](const std::string& name, const CVariant& value) {
        const CVariant& held = value.Deref();
        if (name == "Name") {
            // The record keeps the name it entered with when the server names none.
            if (const std::string text = held.ToString(); !text.empty())
                room.roomName = text;
        } else if (name == "Topic") {
            room.topic = held.ToString();
        } else if (name == "MaxMemberCount") {
            room.maxMemberCount = Limit(held);
        } else if (name == "Modes") {
            // On IRCX the control reports the properties twice on entering (the modes, then
            // the IRCX properties); the same modes again are no news to show.
            const std::int32_t oldModes = room.roomModes;
            const std::int32_t modes = held.ToLong();
            // The first report always shows the line, even when its modes equal what the record
            // already held.
            if (room.roomPropertiesReceived && modes == oldModes)
                return;
            // A whole report names no setter, so the line names the owner.
            SetModes(room, "owner", modes);
            MemberEvents::ApplyModerationReceived(room, oldModes);
        }
    });
    // The flag is set only after the walk, so within the first bag the modes still count as new.
    room.roomPropertiesReceived = true;
}

void Changed(CChatRoom& room, const std::string& changedBy, const std::string& propertyName,
             const CVariant& oldValue, const CVariant& newValue) {
    const CVariant& held = newValue.Deref();
    if (propertyName == "Language") {
        SetRoomLanguageFromServer(room, held.ToString());
    } else if (propertyName == "Topic") {
        room.topic = held.ToString();
    } else if (propertyName == "MaxMemberCount") {
        room.maxMemberCount = Limit(held);
    } else if (propertyName == "Modes") {
        SetModes(room, changedBy, held.ToLong());
        // Here the old modes come from the server's message, while Received takes them from the
        // record.
        MemberEvents::ApplyModerationChanged(room, oldValue.Deref().ToLong());
    }
}

} // namespace RoomPropEvents
