#include "chat/RoomTabs.h"

#include "app/CommandTable.h"
#include "app/GabbexView.h"
#include "app/RoomsTab.h"
#include "chat/ChatLog.h"
#include "chat/ChatRoom.h"
#include "chat/EnterRoomDlg.h"
#include "chat/MemberListCtrl.h"
#include "chat/PasswordDlg.h"
#include "control/DispatchException.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/ChatSettings.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

constexpr int IDS_ALREADY_IN_ROOM = 23005;
constexpr int kInsideRoom = 2;

bool BeginsLikeRoom(const std::string& name) {
    return name.starts_with("#") || name.starts_with("%#");
}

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

CRoomTabs::CRoomTabs(CGabbexView& view) : QObject(&view), view(view) {
    setObjectName(QStringLiteral("roomTabs"));
    CCommandTable& commands = view.Commands();
    commands.SetHandler(ID_ROOM_ENTER, [this] { EnterRoomCommand(); });
    commands.SetHandler(ID_FILE_NEW, [this] { EnterRoomCommand(); });
    commands.SetHandler(ID_ROOMLIST_ENTER, [this] { EnterListedRoomCommand(); });
    commands.SetHandler(ID_ROOM_EXIT, [this] { ExitRoomCommand(); });
    if (CMsChatPr* control = view.Control())
        connect(control, &CMsChatPr::RoomStateChanged, this, &CRoomTabs::RoomStateChanged);
}

CRoomTabs* CRoomTabs::Of(const CGabbexView& view) {
    return view.findChild<CRoomTabs*>(QString(), Qt::FindDirectChildrenOnly);
}

void CRoomTabs::ShowMessage(int stringId) {
    view.Prompter().MessageBox(LoadQString(stringId));
}

void CRoomTabs::DropRoomObject(CChatRoom& room) {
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
    CChatRoom* room = view.RoomAt(index);
    if (!room)
        return;
    room->roomName = name;
    room->tabIndex = index;
    room->roomKey = name + std::to_string(index);
    try {
        room->roomObject =
            room->roomCollection.AddRoom(CVariant::Long(1), CVariant::String(room->roomKey));
        room->roomObject.EnterRoom(CVariant::String(name), CVariant::String(key));
    } catch (const CDispatchException& error) {
        // No state event will ever come for a room the control refused to enter: say why
        // and give the tab up instead of leaving it behind empty.
        view.Prompter().MessageBox(QString::fromStdString(error.description()),
                                   MB_OK | MB_ICONEXCLAMATION);
        RemoveRoomTab(index);
        return;
    }
    if (room->memberList->TakeImageFailure())
        view.Prompter().MessageBox(QStringLiteral("Unable to list view images!"));
    const CChatSettings& settings = view.Settings();
    room->history->SetBackgroundColor(settings.backgrounds[BackgroundHistory].color);
    room->memberList->SetBackgroundColor(settings.backgrounds[BackgroundMemberList].color);
    room->memberList->SetTextColor(settings.textStyles[StyleMemberList].color);
    view.Tabs()->SetTabText(index, name);
    view.SelectTab(view.lastTab);
    view.update();
}

void CRoomTabs::EnterRoomByName(const std::string& name, const std::string& key) {
    if (IsRoomOpen(name)) {
        ShowMessage(IDS_ALREADY_IN_ROOM);
        return;
    }
    if (view.NewRoomTab())
        EnterRoomAt(view.lastTab, name, key);
}

void CRoomTabs::RemoveRoomTab(int index) {
    CChatRoom* room = view.RoomAt(index);
    if (!room)
        return;
    DropRoomObject(*room);
    {
        // The records move below; no tab change may run before they have.
        const QSignalBlocker blocker(view.Tabs());
        view.Tabs()->RemoveTab(index);
    }
    view.rooms[std::size_t(index)].reset();
    for (int i = index + 1; i <= view.lastTab; ++i) {
        auto& moved = view.rooms[std::size_t(i)];
        if (moved)
            --moved->tabIndex;
        view.rooms[std::size_t(i - 1)] = std::move(moved);
    }
    --view.lastTab;
    const int show = index > view.lastTab ? view.lastTab : index;
    // Hide every room pane but the one to show, wherever the tabs moved.
    for (int i = CGabbexView::kFirstRoomTab; i <= view.lastTab; ++i) {
        if (CChatRoom* other = view.RoomAt(i); other && i != show) {
            other->history->hide();
            other->memberList->hide();
        }
    }
    // The tab change compares with the tab selected before; that one is gone.
    view.currentTab = show;
    view.SelectTab(show);
    view.update();
}

bool CRoomTabs::IsRoomOpen(const std::string& name) const {
    for (int i = CGabbexView::kFirstRoomTab; i <= view.lastTab; ++i) {
        if (const CChatRoom* room = view.RoomAt(i); room && room->roomName == name)
            return true;
    }
    return false;
}

bool CRoomTabs::RoomHasMember(int index, const std::string& nickname) const {
    const CChatRoom* room = view.RoomAt(index);
    return room && room->memberList && room->memberList->FindRow(nickname) >= 0;
}

int CRoomTabs::FindRoomWithMember(const std::string& nickname) const {
    for (int i = CGabbexView::kFirstRoomTab; i <= view.lastTab; ++i) {
        if (RoomHasMember(i, nickname))
            return i;
    }
    return -1;
}

void CRoomTabs::SetHistoryBackground(ColorRef color) {
    for (int i = CGabbexView::kFirstRoomTab; i <= view.lastTab; ++i) {
        if (CChatRoom* room = view.RoomAt(i))
            room->history->SetBackgroundColor(color);
    }
}

void CRoomTabs::SetMemberListBackground(ColorRef color) {
    for (int i = CGabbexView::kFirstRoomTab; i <= view.lastTab; ++i) {
        if (CChatRoom* room = view.RoomAt(i))
            room->memberList->SetBackgroundColor(color);
    }
}

void CRoomTabs::SetMemberListTextColor(ColorRef color) {
    for (int i = CGabbexView::kFirstRoomTab; i <= view.lastTab; ++i) {
        if (CChatRoom* room = view.RoomAt(i))
            room->memberList->SetTextColor(color);
    }
}

void CRoomTabs::EnterRoomCommand() {
    CEnterRoomDlg dialog(&view);
    for (;;) {
        dialog.Prepare();
        const int result = view.Prompter().DoModal(dialog);
        if (result == QDialog::Rejected)
            return;
        if (result != QDialog::Accepted) {
            view.Prompter().MessageBox(
                QString::asprintf("Error Displaying the dialog: %i", result));
            return;
        }
        if (const int problem = RoomNameProblem(dialog.roomName)) {
            ShowMessage(problem);
            continue;
        }
        if (IsRoomOpen(dialog.roomName)) {
            ShowMessage(IDS_ALREADY_IN_ROOM);
            return;
        }
        if (view.NewRoomTab())
            EnterRoomAt(view.currentTab, dialog.roomName, dialog.password);
        return;
    }
}

void CRoomTabs::EnterListedRoomCommand() {
    QTreeWidget* list = view.RoomList();
    const QTreeWidgetItem* row = list && view.roomListClickedRow >= 0
                                     ? list->topLevelItem(view.roomListClickedRow)
                                     : nullptr;
    const std::string name = row ? row->text(0).toStdString() : std::string();
    if (!BeginsLikeRoom(name)) {
        view.Prompter().MessageBox(QStringLiteral("Select the Room Name Only."));
        return;
    }
    if (IsRoomOpen(name)) {
        ShowMessage(IDS_ALREADY_IN_ROOM);
        return;
    }
    CPasswordDlg dialog(&view);
    if (view.Prompter().DoModal(dialog) != QDialog::Accepted)
        return;
    if (view.NewRoomTab())
        EnterRoomAt(view.lastTab, name, dialog.Key());
}

void CRoomTabs::ExitRoomCommand() {
    CChatRoom* room = view.CurrentRoom();
    if (view.connectionState != 4 || !room || room->roomObject.IsNull())
        return;
    try {
        if (room->roomObject.RoomState() != 0)
            room->roomObject.LeaveRoom();
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "leaving a room:" << error.what();
    }
}

void CRoomTabs::RoomStateChanged(const CRoomObject& room, int newState) {
    const int index = view.LookupRoom(room);
    if (index < 0)
        return;
    if (newState == 0) {
        if (view.roomKeyNeeded) {
            view.roomKeyNeeded = false;
            AskKeyAgain(room);
        } else {
            RemoveRoomTab(index);
        }
    } else if (newState == kInsideRoom) {
        emit RoomEntered(index, RoomLanguage(room));
    }
}

void CRoomTabs::AskKeyAgain(const CRoomObject& room) {
    CPasswordDlg dialog(&view);
    const int result = view.Prompter().DoModal(dialog);
    // Tabs may have moved or gone while the dialog was open: find the record again.
    const int index = view.LookupRoom(room);
    CChatRoom* record = view.RoomAt(index);
    if (!record)
        return;
    if (result == QDialog::Accepted) {
        DropRoomObject(*record);
        EnterRoomAt(index, record->roomName, dialog.Key());
    } else {
        RemoveRoomTab(index);
    }
}
