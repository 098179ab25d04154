#pragma once

#include "chat/ChatHost.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

class CItemBag;
class CRoomObject;
class CRoomTabs;
class CVariant;
class QTreeWidgetItem;

// The room list of tab 0: the List Rooms command, the rows of a listing as the control reports
// them, and the double click that enters a listed room. The columns are made from the item names
// of the first row that carries each position; rows stay sorted by their first cell.
class CRoomList : public QObject {
    Q_OBJECT

public:
    // Attaches List Rooms to the command table and watches the list for double clicks.
    CRoomList(const CChatHost& host, CRoomTabs& roomTabs);

    void ListRoomsCommand();

    void ClearRoomList();
    void AddRoomColumn(const QString& header, int width);
    void AddRoomRow(const QString& text);
    void SetRoomCell(int column, const QString& text);

    // A listing row arrives with no room; with a room the event is not the list's.
    void RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties);
    // The user double-clicked the list (after the list's own handling).
    void DoubleClicked();

    int ColumnCount() const { return columnCount; }
    // The sorted place of the row added last, -1 when there is none.
    int LastRow() const;

    // The width of a new column at a position.
    static int ColumnWidth(int position);
    // The text of one item's cell; empty when the value gives none.
    static QString CellText(const std::string& name, const CVariant& value);
    static QString ModesText(std::int32_t modes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ForgetLastRow() { lastItem = nullptr; }

    CChatHost host;
    CRoomTabs& roomTabs;
    // The row added last, kept as the row itself: later rows may sort in before it. Forgotten
    // whenever rows leave the list, so it never outlives its row.
    QTreeWidgetItem* lastItem = nullptr;
    int columnCount = 0;
};
