#pragma once

#include "chat/ChatHost.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

class CItemBag;
class CRoomListCtrl;
class CRoomObject;
class CRoomTabs;
class CVariant;

// The room list of tab 0: the List Rooms command, the rows of a listing as the control reports
// them, and the double click that enters a listed room. The columns are made from the item names
// of the first row that carries each position; rows stay sorted by their first cell unless the
// user sorts by another column.
class CRoomList : public QObject {
    Q_OBJECT

public:
    // Attaches List Rooms to the command table and watches the list for double clicks.
    CRoomList(const CChatHost& host, CRoomTabs& roomTabs);

    void ListRoomsCommand();
    // Lists the rooms with more than this many members; the server does the narrowing where it
    // can. A negative bound lists every room.
    void ListRooms(long long moreThan);

    void ClearRoomList();
    void AddRoomColumn(const QString& header, int width);
    void AddRoomRow(const QString& text);
    void SetRoomCell(int column, const QString& text);

    // A listing row arrives with no room; with a room the event is not the list's.
    void RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties);
    // The user double-clicked the list (after the list's own handling).
    void DoubleClicked();

    int ColumnCount() const { return columnCount; }
    // The sorted place of the row added last, -1 when there is none. Rows still waiting for
    // their batch are shown first.
    int LastRow() const;

    // The width of a new column at a position.
    static int ColumnWidth(int position);
    // The text of one item's cell; empty when the value gives none.
    static QString CellText(const std::string& name, const CVariant& value);
    static QString ModesText(std::int32_t modes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FilterEntered();

    CChatHost host;
    CRoomTabs& roomTabs;
    // The row added last, by its id in the list's model; forgotten whenever the rows go, so it
    // never names another room's row.
    int lastId = -1;
    int columnCount = 0;
};
