/*
 * Turns the control's listing into rows of the room list pane and enters a room the user
 * double-clicks there. ListRooms clears the pane and asks the control for a listing; each listed
 * room then arrives in RoomPropertiesReceived with a null room object and becomes one row. Columns
 * are added as positions appear for the first time, so columnCount only grows until the next
 * ClearRoomList. lastId names the latest row by its model id and is reset whenever the model is
 * cleared. A double click on the tree's viewport is queued and handled by DoubleClicked once the
 * list has taken the click.
 */
#include "chat/RoomList.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/CommandTable.h"
#include "chat/Prompter.h"
#include "chat/RoomListCtrl.h"
#include "chat/RoomListModel.h"
#include "chat/RoomTabs.h"
#include "control/DispatchException.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "control/RoomObject.h"
#include "resources/ResourceIds.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTreeView>

#include <array>

namespace {

// Widths by column position, used by ColumnWidth for each new column.
constexpr std::array<int, 10> kColumnWidths = {205, 206, 45, 45, 300, 45, 45, 45, 45, 45};
// Columns past the width table are as narrow as the numeric ones.
constexpr int kLaterColumnWidth = 45;
constexpr std::int32_t kInviteOnlyBit = 0x40;
constexpr std::int32_t kModeratedBit = 0x08;

} // namespace

CRoomList::CRoomList(const CChatHost& host, CRoomTabs& roomTabs) : host(host), roomTabs(roomTabs) {
    // The handler stays registered even when there is no room list pane, so the command works
    // without one.
    host.commands.SetHandler(ID_LIST_ROOMS, [this] { ListRoomsCommand(); });
    CRoomListCtrl* list = host.panes.RoomList();
    if (!list)
        return;
    list->Tree()->viewport()->installEventFilter(this);
    // A clear from inside the model also drops lastId, so SetRoomCell and LastRow never reach a
    // row id that no longer exists.
    connect(&list->Model(), &CRoomListModel::Cleared, this, [this] { lastId = -1; });
    connect(list, &CRoomListCtrl::FilterEntered, this, &CRoomList::FilterEntered);
}

void CRoomList::ListRoomsCommand() {
    ListRooms(-1);
}

void CRoomList::ListRooms(long long moreThan) {
    // Clearing comes first, so a failed or refused listing leaves an empty list rather than the
    // old rows.
    ClearRoomList();
    CMsChatPr* control = host.panes.Control();
    if (!control)
        return;
    try {
        CItemBag query = control->NewItemBag();
        query.SetBagKind("Query");
        // The bound must leave room for the +1 within a 32-bit value: moreThan 20 sends
        // MinMemberCount 21. A negative bound, or one at 0x7FFFFFFF or above, sends no bound and
        // lists every room.
        if (moreThan >= 0 && moreThan < 0x7FFFFFFF)
            query.SetItem("MinMemberCount", CVariant::Long(std::int32_t(moreThan + 1)));
        control->ListRooms(query);
        // The pane shows a running listing only after the control took the request; a thrown
        // refusal skips this.
        if (CRoomListCtrl* list = host.panes.RoomList())
            list->BeginListing();
    } catch (const CDispatchException& error) {
        // The control reports no error for a listing; a refusal simply lists nothing.
        qCDebug(lcChat) << "listing rooms:" << error.what();
    }
}

void CRoomList::FilterEntered() {
    // Asking the server for big rooms only spares a big network's full listing.
    const CRoomListCtrl* list = host.panes.RoomList();
    const long long moreThan = list ? list->FilterMoreThan() : -1;
    // A ">N" filter asks the server again only while List Rooms is enabled; any other filter text
    // only narrows the rows already shown.
    if (moreThan >= 0 && host.commands.Query(ID_LIST_ROOMS).enabled)
        ListRooms(moreThan);
}

void CRoomList::ClearRoomList() {
    lastId = -1;
    columnCount = 0;
    if (CRoomListCtrl* list = host.panes.RoomList())
        list->Clear();
}

void CRoomList::AddRoomColumn(const QString& header, int width) {
    if (CRoomListCtrl* list = host.panes.RoomList())
        list->AddColumn(header, width);
    // Counts even without a pane, so positions already seen are not added again as columns.
    ++columnCount;
}

void CRoomList::AddRoomRow(const QString& text) {
    if (CRoomListCtrl* list = host.panes.RoomList())
        lastId = list->AddRow({text});
}

void CRoomList::SetRoomCell(int column, const QString& text) {
    CRoomListCtrl* list = host.panes.RoomList();
    if (list && lastId >= 0)
        list->Model().SetCell(lastId, column, text);
}

int CRoomList::LastRow() const {
    CRoomListCtrl* list = host.panes.RoomList();
    if (!list || lastId < 0)
        return -1;
    // Rows still in the pending batch are pushed into the model first, so the latest row has a
    // sorted place.
    list->FlushRows();
    return list->Model().RowOf(lastId);
}

void CRoomList::RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties) {
    // A non-null room means the properties belong to an entered room, not to the listing.
    if (!room.IsNull() || properties.IsNull())
        return;
    const std::vector<std::string> names = properties.ItemNames().ToStringArray();
    // The row is made whole and handed over once: a listing brings thousands of them. A row
    // without a first cell is dropped whole: its later cells would otherwise land in the row of
    // another room.
    QStringList cells;
    cells.reserve(qsizetype(names.size()));
    for (int i = 0; i < int(names.size()); ++i) {
        const std::string& name = names[std::size_t(i)];
        // Positions are taken in item order: a row with four items, arriving after a row with two,
        // adds columns 2 and 3 with the headers of its own third and fourth item names.
        if (i >= columnCount)
            AddRoomColumn(QString::fromStdString(name), ColumnWidth(i));
        cells << CellText(name, properties.ItemOr(name));
    }
    CRoomListCtrl* list = host.panes.RoomList();
    if (list && !cells.isEmpty() && !cells.first().isEmpty())
        lastId = list->AddRow(cells);
}

void CRoomList::DoubleClicked() {
    const CRoomListCtrl* list = host.panes.RoomList();
    const int clicked = host.panes.RoomListClickedRow();
    const std::string name =
        list && clicked >= 0 ? list->CellText(clicked, 0).toStdString() : std::string();
    // An empty name, from no pane or no clicked row, takes the same path as a cell that does not
    // look like a room.
    if (BeginsLikeRoom(name))
        roomTabs.EnterRoomByName(name, std::string());
    else
        host.prompter.MessageBox(QStringLiteral("Double Click the Room Name Only."));
}

int CRoomList::ColumnWidth(int position) {
    if (position >= 0 && position < int(kColumnWidths.size()))
        return kColumnWidths[std::size_t(position)];
    return kLaterColumnWidth;
}

QString CRoomList::CellText(const std::string& name, const CVariant& value) {
    if (value.IsString())
        return QString::fromStdString(value.ToString());
    if (!value.IsInteger())
        return QString();
    if (name == "Modes")
        return ModesText(value.ToLong());
    // Other integers show unsigned: a value of -1 shows as 4294967295.
    return QString::number(std::uint32_t(value.ToLong()));
}

QString CRoomList::ModesText(std::int32_t modes) {
    const QString entry =
        (modes & kInviteOnlyBit) ? QStringLiteral("invite only") : QStringLiteral("free entry");
    const QString speech =
        (modes & kModeratedBit) ? QStringLiteral("moderated") : QStringLiteral("free speech");
    return entry + QStringLiteral(", ") + speech;
}

bool CRoomList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The list handles the click first; the room is entered (or refused) afterwards.
        QMetaObject::invokeMethod(this, &CRoomList::DoubleClicked, Qt::QueuedConnection);
    }
    // The event still goes on to the view, so the list's own double-click handling runs as usual.
    return QObject::eventFilter(watched, event);
}
