/*
 * Carries out the member commands of the current room on the room's object. The constructor binds
 * each command id to a handler. Selection-based handlers use Target to pick the room and member.
 * Kick and ban first go through RefuseSelf and, for the dialog forms, a modal dialog. Every call
 * runs through Call, which looks the room up again and reports dispatch errors in a message box.
 */
#include "chat/MemberOperations.h"

#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/InviteDlg.h"
#include "chat/KickDlg.h"
#include "chat/Prompter.h"
#include "chat/ViewState.h"
#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"

namespace {

// String resource shown when the user picks himself as the target of a kick or a ban.
constexpr int IDS_CANNOT_SELECT_YOURSELF = 62330;

} // namespace

// The handlers capture this, so the object must outlive any use of these handlers by the command
// table.
CMemberOperations::CMemberOperations(const CChatHost& host) : host(host) {
    CCommandTable& commands = host.commands;
    commands.SetHandler(ID_MEMBER_KICK, [this] { Kick(); });
    commands.SetHandler(ID_MEMBER_KICKBAN, [this] { KickAndBan(); });
    commands.SetHandler(ID_MEMBER_HOST, [this] { SetMode(MemberMode::Host); });
    commands.SetHandler(ID_MEMBER_PARTICIPANT, [this] { SetMode(MemberMode::Participant); });
    commands.SetHandler(ID_MEMBER_SPEAKER, [this] { SetMode(MemberMode::Voice); });
    commands.SetHandler(ID_MEMBER_OBSERVER, [this] { SetMode(MemberMode::NoVoice); });
    commands.SetHandler(ID_MEMBER_IGNORE, [this] { SetMode(MemberMode::Ignored); });
    commands.SetHandler(ID_MEMBER_RECOGNIZE, [this] { SetMode(MemberMode::NotIgnored); });
    commands.SetHandler(ID_MEMBER_WHOIS, [this] { WhoIs(); });
    commands.SetHandler(ID_MEMBER_INVITE, [this] { Invite(); });
}

// Still returns true when no member is selected; the nickname is then empty and goes to the call
// as it is.
bool CMemberOperations::Target(CRoomObject& room, std::string& nickname) const {
    const CChatRoom* record = host.state.CurrentRoom();
    if (!record)
        return false;
    room = record->roomObject;
    nickname = record->SelectedMember();
    return true;
}

// The call runs on the object held by the room's record found now, not on the copy taken before a
// dialog. Only CDispatchException is caught; it becomes an exclamation box.
void CMemberOperations::Call(const CRoomObject& room,
                             const std::function<void(CRoomObject&)>& call) {
    // A dialog was open: the room may have closed meanwhile.
    CChatRoom* record = host.state.RoomRecord(room);
    if (!record)
        return;
    try {
        call(record->roomObject);
    } catch (const CDispatchException& error) {
        host.prompter.MessageBox(QString::fromStdString(error.description()),
                                 MB_OK | MB_ICONEXCLAMATION);
    }
}

// An exact, case-sensitive comparison with the user's own nickname.
bool CMemberOperations::RefuseSelf(const std::string& nickname) {
    if (nickname != host.state.OwnNickname())
        return false;
    host.prompter.MessageBox(LoadQString(IDS_CANNOT_SELECT_YOURSELF));
    return true;
}

bool CMemberOperations::AskReason(std::string& reason) {
    CKickDlg dialog(host.panes.DialogParent());
    if (host.prompter.DoModal(dialog) != QDialog::Accepted)
        return false;
    reason = dialog.Reason();
    return true;
}

void CMemberOperations::Kick() {
    CRoomObject room;
    std::string nickname;
    std::string reason;
    // The reason dialog comes before the self check, so a kick aimed at oneself is refused only
    // after the dialog is accepted.
    if (!Target(room, nickname) || !AskReason(reason) || RefuseSelf(nickname))
        return;
    Call(room, [&](CRoomObject& r) { r.KickMember(nickname, CVariant::String(reason)); });
}

// No dialog here: the reason comes with the command, and the room is the current one.
void CMemberOperations::Kick(const std::string& nickname, const std::string& reason) {
    const CChatRoom* record = host.state.CurrentRoom();
    if (!record || RefuseSelf(nickname))
        return;
    Call(record->roomObject,
         [&](CRoomObject& r) { r.KickMember(nickname, CVariant::String(reason)); });
}

void CMemberOperations::KickAndBan() {
    CRoomObject room;
    std::string nickname;
    std::string reason;
    if (!Target(room, nickname) || !AskReason(reason))
        return;
    // Each step refuses the user himself on its own, so he hears it twice.
    if (!RefuseSelf(nickname))
        Call(room, [&](CRoomObject& r) { r.KickMember(nickname, CVariant::String(reason)); });
    // The ban runs even when the kick was refused or failed; BanFromRoom makes its own self check.
    BanFromRoom(room, nickname);
}

// Without the control no item bag can be built, and the ban is dropped without a message.
void CMemberOperations::BanFromRoom(const CRoomObject& room, const std::string& nickname) {
    if (RefuseSelf(nickname))
        return;
    CMsChatPr* control = host.panes.Control();
    if (!control)
        return;
    Call(room, [&](CRoomObject& r) {
        // The ban names its target through a "Query" bag that holds the nickname.
        CItemBag query = control->NewItemBag();
        query.SetBagKind("Query");
        query.SetItem("Nickname", CVariant::String(nickname));
        r.BanMembers(query, 1);
    });
}

// No self check: a mode can be aimed at the user's own row.
void CMemberOperations::SetMode(std::int32_t mode) {
    CRoomObject room;
    std::string nickname;
    if (!Target(room, nickname))
        return;
    Call(room, [&](CRoomObject& r) {
        r.ChangeMemberProperty("Modes", CVariant::Long(mode), CVariant::String(nickname));
    });
}

void CMemberOperations::WhoIs() {
    CRoomObject room;
    std::string nickname;
    if (!Target(room, nickname))
        return;
    WhoIs(nickname);
}

void CMemberOperations::WhoIs(const std::string& nickname) {
    const CChatRoom* record = host.state.CurrentRoom();
    if (!record)
        return;
    // Asks the room for the member's "Identity" property; the answer arrives later as a member
    // event.
    Call(record->roomObject,
         [&](CRoomObject& r) { r.QueryMemberProperty("Identity", CVariant::String(nickname)); });
}

void CMemberOperations::Invite() {
    const CChatRoom* record = host.state.CurrentRoom();
    if (!record)
        return;
    // Taken before the modal dialog, so the invitation goes to the room that was current when the
    // command started.
    const CRoomObject room = record->roomObject;
    CInviteDlg dialog(host.panes.DialogParent());
    if (host.prompter.DoModal(dialog) != QDialog::Accepted)
        return;
    // As typed, even empty: the control answers what it cannot send with a room error.
    const std::string nickname = dialog.Nickname();
    Call(room, [&](CRoomObject& r) { r.InviteUser(nickname); });
}

void CMemberOperations::Invite(const std::string& nickname) {
    if (const CChatRoom* record = host.state.CurrentRoom())
        Call(record->roomObject, [&](CRoomObject& r) { r.InviteUser(nickname); });
}
