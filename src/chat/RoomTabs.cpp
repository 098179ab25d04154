/*
 * Manages the life of room tabs. The commands gather a room name and key, EnterRoomAt makes the
 * record's room object through MakeRoomObject and asks to enter, and the control's
 * RoomStateChanged then either removes the tab, asks for the key again, or emits RoomEntered.
 * DropRoomObject releases a record's object and removes it from the room collection, and
 * RemoveRoomTab does that before removing the record and the label. After any modal dialog,
 * records are looked up again by room object, because tabs may move while it is open. Colour
 * setters apply to every room record.
 */
#include "chat/RoomTabs.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/EnterRoomDlg.h"
#include "chat/MemberListCtrl.h"
#include "chat/PasswordDlg.h"
#include "chat/Prompter.h"
#include "chat/RoomListCtrl.h"
#include "chat/ViewState.h"
#include "control/DispatchException.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/ChatSettings.h"

#include <QSignalBlocker>

namespace {

constexpr int IDS_ALREADY_IN_ROOM = 23005;
constexpr int kInsideRoom = 2;

// Returns an empty string when the bag is null, has no Language item, or the control throws.
std::string RoomLanguage(const CRoomObject& room) {
    try {
        const CItemBag bag = room.RoomPropertyBag("Language");
        if (!bag.IsNull() && bag.HasItem("Language"))
            return bag.Item("Language").Deref().ToString();
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "no room language:" << error.what();
    }
    return {};
}

} // namespace

bool BeginsLikeRoom(const std::string& name) {
    // For example "#chat" and "%#chat" pass, while "chat" and "" do not.
    return name.starts_with("#") || name.starts_with("%#");
}

CRoomTabs::CRoomTabs(const CChatHost& host) : host(host) {
    CCommandTable& commands = host.commands;
    // The new-file command opens the same enter-room dialog.
    commands.SetHandler(ID_ROOM_ENTER, [this] { EnterRoomCommand(); });
    commands.SetHandler(ID_FILE_NEW, [this] { EnterRoomCommand(); });
    commands.SetHandler(ID_ROOMLIST_ENTER, [this] { EnterListedRoomCommand(); });
    commands.SetHandler(ID_ROOM_EXIT, [this] { ExitRoomCommand(); });
}

void CRoomTabs::ShowMessage(int stringId) {
    host.prompter.MessageBox(LoadQString(stringId));
}

void CRoomTabs::DropRoomObject(CChatRoom& room) {
    // The object is released first. It is removed from the collection only when a room key was
    // made and the collection exists.
    room.roomObject.Release();
    if (room.roomKey.empty() || room.roomCollection.IsNull())
        return;
    try {
        room.roomCollection.RemoveRoom(CVariant::String(room.roomKey));
    } catch (const CDispatchException& error) {
        // The control's errors while a room object is dropped are of no interest.
        qCDebug(lcChat) << "dropping a room object:" << error.what();
    }
}

void CRoomTabs::EnterRoomAt(int index, const std::string& name, const std::string& key) {
    // There is no record at the index, so nothing is entered.
    CChatRoom* room = host.state.RoomAt(index);
    if (!room)
        return;
    // Set before MakeRoomObject because the room key is built from the tab index.
    room->tabIndex = index;
    try {
        MakeRoomObject(*room, name, key);
    } catch (const CDispatchException& error) {
        // No state event will ever come for a room the control refused to enter: say why
        // and give the tab up instead of leaving it behind empty.
        host.prompter.MessageBox(QString::fromStdString(error.description()),
                                 MB_OK | MB_ICONEXCLAMATION);
        RemoveRoomTab(index);
        return;
    }
    // A failure to get the member list images is shown, and entering goes on.
    if (room->memberList->TakeImageFailure())
        host.prompter.MessageBox(QStringLiteral("Unable to list view images!"));
    const CChatSettings& settings = host.settings;
    // A new room's panes take the current colour settings.
    room->history->SetBackgroundColor(settings.backgrounds[BackgroundHistory].color);
    room->memberList->SetBackgroundColor(settings.backgrounds[BackgroundMemberList].color);
    room->memberList->SetTextColor(settings.textStyles[StyleMemberList].color);
    host.panes.SetTabText(index, name);
    // Selects the last tab, not necessarily index.
    host.panes.SelectTab(host.state.LastTab());
    host.panes.Refresh();
}

void CRoomTabs::MakeRoomObject(CChatRoom& room, const std::string& name, const std::string& key) {
    room.roomName = name;
    room.roomEnterKey = key;
    // The room key joins the name and the tab index, so "#chat" at tab 3 becomes "#chat3".
    // DropRoomObject removes by this key.
    room.roomKey = name + std::to_string(room.tabIndex);
    // Name and key are stored before these calls, so they stay in the record even if AddRoom or
    // EnterRoom throws.
    room.roomObject =
        room.roomCollection.AddRoom(CVariant::Long(1), CVariant::String(room.roomKey));
    room.roomObject.EnterRoom(CVariant::String(name), CVariant::String(key));
}

bool CRoomTabs::ReenterRoomAt(int index) {
    CChatRoom* room = host.state.RoomAt(index);
    if (!room)
        return false;
    // The old object goes first so the collection never holds two entries for the record. The
    // properties mark is cleared for the new entry.
    DropRoomObject(*room);
    room->tabIndex = index;
    room->roomPropertiesReceived = false;
    try {
        MakeRoomObject(*room, room->roomName, room->roomEnterKey);
    } catch (const CDispatchException& error) {
        // On refusal, the reason is written to the room's own history before the tab closes.
        room->history->AppendStyled(StyleQuit, error.description() + "\n");
        RemoveRoomTab(index);
        return false;
    }
    return true;
}

void CRoomTabs::EnterRoomByName(const std::string& name, const std::string& key) {
    // The duplicate check compares exact names.
    if (IsRoomOpen(name)) {
        ShowMessage(IDS_ALREADY_IN_ROOM);
        return;
    }
    // When no new tab can be made, nothing is entered.
    if (host.panes.NewRoomTab())
        EnterRoomAt(host.state.LastTab(), name, key);
}

void CRoomTabs::RemoveRoomTab(int index) {
    CChatRoom* room = host.state.RoomAt(index);
    if (!room)
        return;
    DropRoomObject(*room);
    // The records move below; no tab change may run before they have.
    host.panes.RemoveTabLabel(index);
    // The tab change compares with the tab selected before; that one is gone, and the state
    // makes the tab at its place (or the one before) the current one.
    host.state.RemoveRoom(index).reset();
    // The state has already chosen the current tab after the removal.
    const int show = host.state.CurrentTab();
    // Hide every room pane but the one to show, wherever the tabs moved.
    for (int i = CViewState::kFirstRoomTab; i <= host.state.LastTab(); ++i) {
        if (CChatRoom* other = host.state.RoomAt(i); other && i != show) {
            other->history->hide();
            other->memberList->hide();
        }
    }
    host.panes.SelectTab(show);
    host.panes.Refresh();
}

bool CRoomTabs::IsRoomOpen(const std::string& name) const {
    // Exact, case-sensitive comparison of room names.
    for (const CChatRoom* room : host.state.Rooms()) {
        if (room->roomName == name)
            return true;
    }
    return false;
}

bool CRoomTabs::RoomHasMember(int index, const std::string& nickname) const {
    const CChatRoom* room = host.state.RoomAt(index);
    // False when there is no record or no member list.
    return room && room->memberList && room->memberList->FindRow(nickname) >= 0;
}

int CRoomTabs::FindRoomWithMember(const std::string& nickname) const {
    // Scans room tabs from the first through the last, inclusive.
    for (int i = CViewState::kFirstRoomTab; i <= host.state.LastTab(); ++i) {
        if (RoomHasMember(i, nickname))
            return i;
    }
    return -1;
}

void CRoomTabs::SetHistoryBackground(ColorRef color) {
    for (CChatRoom* room : host.state.Rooms())
        room->history->SetBackgroundColor(color);
}

void CRoomTabs::SetMemberListBackground(ColorRef color) {
    for (CChatRoom* room : host.state.Rooms())
        room->memberList->SetBackgroundColor(color);
}

void CRoomTabs::SetMemberListTextColor(ColorRef color) {
    for (CChatRoom* room : host.state.Rooms())
        room->memberList->SetTextColor(color);
}

void CRoomTabs::EnterRoomCommand() {
    CEnterRoomDlg dialog(host.panes.DialogParent());
    // The dialog comes back after a name problem; Prepare runs before each showing.
    for (;;) {
        dialog.Prepare();
        const int result = host.prompter.DoModal(dialog);
        if (result == QDialog::Rejected)
            return;
        // A result that is neither accepted nor rejected is shown by its number, and the command
        // ends.
        if (result != QDialog::Accepted) {
            host.prompter.MessageBox(QString::asprintf("Error Displaying the dialog: %i", result));
            return;
        }
        // RoomNameProblem yields a string id, or 0 when the name is usable.
        if (const int problem = RoomNameProblem(dialog.roomName)) {
            ShowMessage(problem);
            continue;
        }
        if (IsRoomOpen(dialog.roomName)) {
            ShowMessage(IDS_ALREADY_IN_ROOM);
            return;
        }
        if (host.panes.NewRoomTab())
            EnterRoomAt(host.state.CurrentTab(), dialog.roomName, dialog.password);
        return;
    }
}

void CRoomTabs::EnterListedRoomCommand() {
    const CRoomListCtrl* list = host.panes.RoomList();
    const int clicked = host.panes.RoomListClickedRow();
    // With no list or no clicked row, the name is empty, and BeginsLikeRoom rejects it.
    const std::string name =
        list && clicked >= 0 ? list->CellText(clicked, 0).toStdString() : std::string();
    if (!BeginsLikeRoom(name)) {
        host.prompter.MessageBox(QStringLiteral("Select the Room Name Only."));
        return;
    }
    if (IsRoomOpen(name)) {
        ShowMessage(IDS_ALREADY_IN_ROOM);
        return;
    }
    CPasswordDlg dialog(host.panes.DialogParent());
    if (host.prompter.DoModal(dialog) != QDialog::Accepted)
        return;
    if (host.panes.NewRoomTab())
        EnterRoomAt(host.state.LastTab(), name, dialog.Key());
}

void CRoomTabs::ExitRoomCommand() {
    ExitRoom(std::string());
}

void CRoomTabs::ExitRoom(const std::string& reason) {
    CChatRoom* room = host.state.CurrentRoom();
    // Nothing happens unless logged on, with a current room that has a room object.
    if (!host.state.IsConnection(ConnectionState::LoggedOn) || !room || room->roomObject.IsNull())
        return;
    try {
        // LeaveRoom is called only when the room state is not 0; errors are only logged.
        if (room->roomObject.RoomState() != 0)
            room->roomObject.LeaveRoom(reason);
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "leaving a room:" << error.what();
    }
}

void CRoomTabs::RoomStateChanged(const CRoomObject& room, int newState) {
    const int index = host.state.LookupRoom(room);
    if (index < 0)
        return;
    // State 0 removes the tab, unless a key was asked for. In that case the flag is cleared first
    // and the user is asked again.
    if (newState == 0) {
        if (host.state.RoomKeyNeeded()) {
            host.state.SetRoomKeyNeeded(false);
            AskKeyAgain(room);
        } else {
            RemoveRoomTab(index);
        }
    } else if (newState == kInsideRoom) {
        // Inside the room, the room's language is read and sent out with its tab index.
        emit RoomEntered(index, RoomLanguage(room));
    }
}

void CRoomTabs::AskKeyAgain(const CRoomObject& room) {
    CPasswordDlg dialog(host.panes.DialogParent());
    // The dialog runs before the lookup, since events during it can move or remove the tab.
    const int result = host.prompter.DoModal(dialog);
    // Tabs may have moved or gone while the dialog was open: find the record again.
    const int index = host.state.LookupRoom(room);
    CChatRoom* record = host.state.RoomAt(index);
    // If the room has no record any longer, nothing is done.
    if (!record)
        return;
    if (result == QDialog::Accepted) {
        // The old object is dropped, then the room is entered again at the same index with the new
        // key.
        DropRoomObject(*record);
        EnterRoomAt(index, record->roomName, dialog.Key());
    } else {
        RemoveRoomTab(index);
    }
}
