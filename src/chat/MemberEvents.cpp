/*
 * Keeps one room record's member list, host right and conversation lines in step with the
 * control's member events. Joined reads a member bag into a new row, while Left and Kicked remove
 * rows by nickname. PropertyChanged picks a mode change or a nickname change by what the property
 * name contains. The two moderation functions re-image rows after the room's modes change, and
 * they expect the record to hold the new modes already. ListBegin and ListEnd set the room's
 * listing flag, which keeps Joined from writing join lines during the initial listing.
 */
#include "chat/MemberEvents.h"

#include "chat/ChatRoom.h"
#include "chat/MemberListCtrl.h"
#include "chat/MemberModes.h"
#include "control/RoomLookup.h"
#include "display/History.h"
#include "resources/StringTable.h"
#include "settings/TextFormatData.h"

namespace {

// String table ids, read through LoadString, that give the words after the nickname in the join
// and leave lines.
constexpr int IDS_JOINED = 23000;
constexpr int IDS_LEFT = 23001;

// A substring test, not equality: a property name matches whenever the part appears anywhere in
// it, which is why PropertyChanged has to exclude "NicknameOp" by hand.
bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A room without a history pane still gets its list updated; only its line is dropped.
void AppendLine(CChatRoom& room, int style, const std::string& text) {
    if (room.history)
        room.history->AppendStyled(style, text);
}

// Only the Moderated bit counts; other room mode bits never affect images here.
bool IsModerated(std::int32_t roomModes) {
    return (roomModes & RoomMode::Moderated) != 0;
}

// True only when the Moderated bit differs between the old and new modes, so a change that touches
// only other room bits leaves every image alone.
bool ModerationToggled(const CChatRoom& room, std::int32_t oldRoomModes) {
    return IsModerated(oldRoomModes) != IsModerated(room.roomModes);
}

// Whether the member has voice by what the list knows: the item data the last mode change
// stored, or the modes he joined with or last changed to.
bool RowHasVoice(const CMemberListCtrl& list, int row) {
    // Either source is enough: a row whose item data is still 0 from AddRow but whose known modes
    // carry Voice counts as voiced.
    return ((list.ItemData(row) | list.KnownModes(row)) & MemberMode::Voice) != 0;
}

// The change from ApplyMemberModes supplies the image, the host right and the mode text. The mode
// line is written even when the member has no row.
void ChangeModes(CChatRoom& room, const std::string& nickname, const std::string& changedBy,
                 std::int32_t oldModes, std::int32_t newModes) {
    const MemberModeChange change = ApplyMemberModes(oldModes, newModes, room.roomModes);
    CMemberListCtrl* list = room.memberList;
    const int row = list ? list->FindRow(nickname) : -1;
    if (row >= 0) {
        // Known modes are stored even when the image stays the same, so a later moderation pass
        // sees the member's current voice.
        list->SetKnownModes(row, newModes);
        if (change.image) {
            list->SetRowImage(row, *change.image);
            list->SetItemData(row, newModes);
        }
        // Only row 0 updates the room's host right, which matches Joined taking it from the first
        // row added to an empty list.
        if (row == 0 && change.ownHostRight)
            room.ownHostRight = *change.ownHostRight ? 1 : 0;
    }
    AppendLine(room, StyleMode,
               "*** " + changedBy + " sets mode: " + change.modeText + " for " + nickname +
                   " ***\n");
}

// The row is found case-insensitively through FindRow. The own nickname follows only on an exact,
// case-sensitive match with the old name.
void ChangeNickname(CChatRoom& room, std::string& ownNickname, const std::string& oldNickname,
                    const std::string& newNickname) {
    if (CMemberListCtrl* list = room.memberList) {
        const int row = list->FindRow(oldNickname);
        if (row >= 0)
            list->SetRowText(row, newNickname);
    }
    if (ownNickname == oldNickname)
        ownNickname = newNickname;
    AppendLine(room, StyleNotice, "*** " + oldNickname + " is now known as " + newNickname + "\n");
}

} // namespace

namespace MemberEvents {

// While this flag is set, Joined adds rows without join lines.
void ListBegin(CChatRoom& room) {
    room.memberListing = 1;
}

void ListEnd(CChatRoom& room) {
    room.memberListing = 0;
}

void Joined(CChatRoom& room, const std::string& nickname, const CItemBag& member) {
    CMemberListCtrl* list = room.memberList;
    if (!list)
        return;
    // Taken before AddRow, so it is true only for the row that fills an empty list.
    const bool firstRow = list->RowCount() == 0;
    std::string text = nickname;
    std::int32_t modes = 0;
    // Defaults for a null bag, or one without a Modes entry: modes 0 and the speaker image.
    int image = ImageSpeaker;
    if (!member.IsNull()) {
        // If several entries match, the last one walked wins.
        WalkBag(member, [&](const std::string& name, const CVariant& value) {
            // Containment, in this order: "Modes" before "Nickname".
            if (Contains(name, "Modes")) {
                modes = value.Deref().ToLong();
                image = JoinImage(modes, room.roomModes);
                if (firstRow) {
                    if (auto right = JoinHostRight(modes))
                        room.ownHostRight = *right ? 1 : 0;
                }
            } else if (Contains(name, "Nickname")) {
                text = value.Deref().ToString();
            }
        });
    }
    // AddRow gives -1 when the list is full. TakeFullNotice returns true only once per filling, so
    // a long listing writes the notice once rather than once per member.
    if (list->AddRow(text, image, modes) < 0 && list->TakeFullNotice())
        AppendLine(room, StyleNotice,
                   "*** The member list is full at " + std::to_string(CMemberListCtrl::kMaxRows) +
                       " members; more members are in this room but not listed ***\n");
    // The join line uses the event's nickname, even when the bag supplied other row text.
    if (!room.memberListing)
        AppendLine(room, StyleJoin, nickname + " " + LoadString(IDS_JOINED) + "\n");
}

void Left(CChatRoom& room, const std::string& nickname) {
    if (CMemberListCtrl* list = room.memberList) {
        const int row = list->FindRow(nickname);
        if (row >= 0)
            list->DeleteRow(row);
    }
    // The leave line is written whether or not the member had a row.
    AppendLine(room, StyleLeave, nickname + " " + LoadString(IDS_LEFT) + "\n");
}

// Writes no line; MemberHandlers reports the kick in a message box before calling this.
void Kicked(CChatRoom& room, const std::string& nickname) {
    if (CMemberListCtrl* list = room.memberList) {
        const int row = list->FindRow(nickname);
        if (row >= 0)
            list->DeleteRow(row);
    }
}

void PropertyChanged(CChatRoom& room, std::string& ownNickname, const std::string& nickname,
                     const std::string& changedBy, const std::string& propertyName,
                     const CVariant& oldValue, const CVariant& newValue) {
    // Checked before everything else, so a name that contains "Identity" and also "Modes" is
    // ignored.
    if (Contains(propertyName, "Identity") || Contains(propertyName, "IPAddress"))
        return;
    if (Contains(propertyName, "Modes")) {
        ChangeModes(room, nickname, changedBy, oldValue.Deref().ToLong(),
                    newValue.Deref().ToLong());
        return;
    }
    // "NicknameOp" names a query operator, not a nickname.
    if (Contains(propertyName, "Nickname") && !Contains(propertyName, "NicknameOp"))
        ChangeNickname(room, ownNickname, nickname, newValue.Deref().ToString());
}

// Matches by prefix, and a missing entry stays empty. For example, a bag with Nickname "ann" and
// Identity "x" gives "*** ann is x ***\n"; a null bag gives "***  is  ***\n".
std::string WhoIsText(const CItemBag& member) {
    std::string nickname;
    std::string identity;
    if (!member.IsNull()) {
        WalkBag(member, [&](const std::string& name, const CVariant& value) {
            // By prefix, nickname first.
            if (name.rfind("Nickname", 0) == 0)
                nickname = value.Deref().ToString();
            else if (name.rfind("Identity", 0) == 0)
                identity = value.Deref().ToString();
        });
    }
    return "*** " + nickname + " is " + identity + " ***\n";
}

// Has no trailing newline because it goes into a message box, not the history.
std::string KickedText(const std::string& nickname, const std::string& roomName,
                       const std::string& reason) {
    return nickname + " got kicked from room " + roomName + ", because: " + reason;
}

// Acts only when moderation was just switched on. Unvoiced speakers become observers, and it never
// turns observers back into speakers.
void ApplyModerationReceived(CChatRoom& room, std::int32_t oldRoomModes) {
    CMemberListCtrl* list = room.memberList;
    if (!list || !ModerationToggled(room, oldRoomModes) || !IsModerated(room.roomModes))
        return;
    for (int row = 0; row < list->RowCount(); ++row) {
        if (list->RowImage(row) == ImageSpeaker && !RowHasVoice(*list, row))
            list->SetRowImage(row, ImageObserver);
    }
}

// Works in both directions. When moderation goes off, every observer becomes a speaker whatever
// its voice; when it goes on, it does what ApplyModerationReceived does.
void ApplyModerationChanged(CChatRoom& room, std::int32_t oldRoomModes) {
    CMemberListCtrl* list = room.memberList;
    if (!list || !ModerationToggled(room, oldRoomModes))
        return;
    const bool moderated = IsModerated(room.roomModes);
    for (int row = 0; row < list->RowCount(); ++row) {
        const int image = list->RowImage(row);
        if (!moderated && image == ImageObserver)
            list->SetRowImage(row, ImageSpeaker);
        else if (moderated && image == ImageSpeaker && !RowHasVoice(*list, row))
            list->SetRowImage(row, ImageObserver);
    }
}

} // namespace MemberEvents
