#include "chat/RoomList.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/CommandTable.h"
#include "chat/Prompter.h"
#include "chat/RoomTabs.h"
#include "control/DispatchException.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "control/RoomObject.h"
#include "resources/ResourceIds.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <array>

namespace {

constexpr std::array<int, 10> kColumnWidths = {205, 206, 45, 45, 300, 45, 45, 45, 45, 45};
// Columns past the width table are as narrow as the numeric ones.
constexpr int kLaterColumnWidth = 45;
constexpr std::int32_t kInviteOnlyBit = 0x40;
constexpr std::int32_t kModeratedBit = 0x08;

} // namespace

CRoomList::CRoomList(const CChatHost& host, CRoomTabs& roomTabs) : host(host), roomTabs(roomTabs) {
    host.commands.SetHandler(ID_LIST_ROOMS, [this] { ListRoomsCommand(); });
    QTreeWidget* list = host.panes.RoomList();
    if (!list)
        return;
    list->viewport()->installEventFilter(this);
    QAbstractItemModel* model = list->model();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &CRoomList::ForgetLastRow);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CRoomList::ForgetLastRow);
}

void CRoomList::ListRoomsCommand() {
    ClearRoomList();
    CMsChatPr* control = host.panes.Control();
    if (!control)
        return;
    try {
        CItemBag query = control->NewItemBag();
        query.SetBagKind("Query");
        control->ListRooms(query);
    } catch (const CDispatchException& error) {
        // The control reports no error for a listing; a refusal simply lists nothing.
        qCDebug(lcChat) << "listing rooms:" << error.what();
    }
}

void CRoomList::ClearRoomList() {
    lastItem = nullptr;
    columnCount = 0;
    QTreeWidget* list = host.panes.RoomList();
    if (!list)
        return;
    list->clear();
    list->setColumnCount(0);
}

void CRoomList::AddRoomColumn(const QString& header, int width) {
    QTreeWidget* list = host.panes.RoomList();
    if (!list)
        return;
    const int column = columnCount;
    list->setColumnCount(column + 1);
    list->headerItem()->setText(column, header);
    list->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    list->setColumnWidth(column, width);
    // Taking every column away forgets the sorted column; the first one brings it back.
    if (column == 0)
        list->sortByColumn(0, Qt::AscendingOrder);
    ++columnCount;
}

void CRoomList::AddRoomRow(const QString& text) {
    QTreeWidget* list = host.panes.RoomList();
    if (!list)
        return;
    // The text is in place before the row goes in, so the list puts it at its sorted place once.
    auto* item = new QTreeWidgetItem(QStringList{text});
    list->addTopLevelItem(item);
    lastItem = item;
}

void CRoomList::SetRoomCell(int column, const QString& text) {
    if (lastItem)
        lastItem->setText(column, text);
}

int CRoomList::LastRow() const {
    QTreeWidget* list = host.panes.RoomList();
    return list && lastItem ? list->indexOfTopLevelItem(lastItem) : -1;
}

void CRoomList::RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties) {
    if (!room.IsNull() || properties.IsNull())
        return;
    const std::vector<std::string> names = properties.ItemNames().ToStringArray();
    // A row without a first cell is dropped whole: its later cells would otherwise land in the
    // row of another room.
    bool rowMade = false;
    for (int i = 0; i < int(names.size()); ++i) {
        const std::string& name = names[std::size_t(i)];
        if (i >= columnCount)
            AddRoomColumn(QString::fromStdString(name), ColumnWidth(i));
        const QString text = CellText(name, properties.ItemOr(name));
        if (text.isEmpty())
            continue;
        if (i == 0) {
            AddRoomRow(text);
            rowMade = true;
        } else if (rowMade) {
            SetRoomCell(i, text);
        }
    }
}

void CRoomList::DoubleClicked() {
    QTreeWidget* list = host.panes.RoomList();
    const int clicked = host.panes.RoomListClickedRow();
    const QTreeWidgetItem* row = list && clicked >= 0 ? list->topLevelItem(clicked) : nullptr;
    const std::string name = row ? row->text(0).toStdString() : std::string();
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
    return QObject::eventFilter(watched, event);
}
