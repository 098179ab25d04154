#pragma once

#include "chat/RoomListFilter.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The rows of the room list. A listing of a big network brings tens of thousands of rows within
// seconds, so rows wait in a batch and join the list together (Flush): one merge into the sorted
// order and one layout change per batch, never one re-sort per row. Each row keeps its cells in
// one string, separated by NUL, which a room's text cannot hold.
//
// Rows are known by their id (the order they arrived in since the last Clear) and shown in the
// current sort order, narrowed by the filter. Numbers sort as numbers; ties fall back to the
// first cell, then to the arrival order.
class CRoomListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CRoomListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Takes every row and column away; the sort order and the filter stay.
    void Clear();
    void AddColumn(const QString& header);
    QString Header(int column) const { return headers.value(column); }
    // The first column with this header, -1 when there is none.
    int ColumnNamed(QStringView header) const;

    // A new row waits for the next Flush; the answer is its id.
    int AppendRow(const QStringList& cells);
    // Changes one cell of a row; a row already shown leaves the list and comes back with the
    // next Flush, at the place its new text sorts to.
    void SetCell(int id, int column, const QString& text);
    // Shows every waiting row.
    void Flush();
    int PendingCount() const { return int(pending.size()); }

    // Every row received since the last Clear, shown or not.
    int TotalCount() const { return int(rows.size()); }
    // The shown place of a row, -1 when it is waiting, filtered out or unknown.
    int RowOf(int id) const;
    int IdAt(int row) const;
    // The shown place of the first row whose first cell is this text, -1 when there is none.
    int FindRow(QStringView name) const;
    QString Cell(int row, int column) const;

    void SetFilter(const CRoomListFilter& filter);
    const CRoomListFilter& Filter() const { return filter; }
    int SortColumn() const { return sortColumn; }
    Qt::SortOrder SortOrder() const { return sortOrder; }

    // Cell text compared as the list sorts it: digits only on both sides compare as numbers,
    // anything else as text, case-sensitive. Answers <0, 0 or >0.
    static int CompareCells(QStringView a, QStringView b);

signals:
    // Every row went: the ids given so far mean nothing any more.
    void Cleared();

private:
    // A cell as it sorts: a number by its digits without leading zeros, anything else as text.
    struct SortKey {
        QStringView text;
        bool number = false;
        static SortKey Of(QStringView cell);
    };
    static int CompareKeys(const SortKey& a, const SortKey& b);
    // Where a row's sort keys lie in its packed text (start, length and whether it is a number,
    // packed in 32 bits each), so that a comparison never searches for the cells: merging a
    // batch into a big list compares every row.
    struct KeySpans {
        quint32 key = 0;
        quint32 name = 0;
    };
    static quint32 SpanOf(const QString& packed, const SortKey& key);
    SortKey KeyAt(int id, quint32 span) const;
    void UpdateSpans(int id);
    // Puts rows in the sort order.
    void SortIds(std::vector<int>& ids) const;
    QStringView CellOf(int id, int column) const;
    bool Less(int a, int b) const;
    bool Passes(int id) const;
    // Moves the persistent indexes (selection, current row) from the shown order they were made
    // for to the present one.
    void RemapPersistent(const std::vector<int>& before);
    void MergeInto(std::vector<int>& target, const std::vector<int>& sortedIds) const;

    QStringList headers;
    std::vector<QString> rows;
    std::vector<KeySpans> spans;
    // Every received row that is not waiting, in sort order; `shown` is the part the filter
    // passes, in the same order.
    std::vector<int> sorted;
    std::vector<int> shown;
    std::vector<int> pending;
    CRoomListFilter filter;
    int nameColumn = 0;
    int topicColumn = -1;
    int membersColumn = -1;
    int sortColumn = 0;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
