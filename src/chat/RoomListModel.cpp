/*
 * Keeps each received row as one packed string, indexed by arrival id, along with three id lists.
 * pending holds ids waiting for Flush, sorted holds every non-waiting id in sort order, and shown
 * is the filtered part of sorted. AppendRow and SetCell put ids in pending; Flush sorts the batch,
 * merges it into sorted and shown, and tells the view through insert and layout signals.
 * Comparisons read precomputed spans into the packed text, and RowOf binary-searches shown with
 * the same order. sort and SetFilter rebuild shown from sorted, and persistent indexes are
 * remapped by id whenever rows move.
 */
#include "chat/RoomListModel.h"

#include "display/LineFormat.h"

#include <algorithm>

namespace {

// Packed replaces any NUL inside a cell with a blank. That keeps the count of separators at
// exactly one less than the count of cells.
constexpr QChar kCellSeparator = QChar(0);

bool AllDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Leading zeros do not count: "007" is the number 7.
QStringView WithoutLeadingZeros(QStringView digits) {
    qsizetype start = 0;
    // At least one digit is kept, so "000" becomes "0" rather than empty.
    while (start + 1 < digits.size() && digits[start] == QLatin1Char('0'))
        ++start;
    return digits.mid(start);
}

// An empty cell list packs to an empty string, which Unpacked reads back as one empty cell.
QString Packed(const QStringList& cells) {
    qsizetype length = 0;
    for (const QString& cell : cells)
        length += cell.size() + 1;
    QString packed;
    packed.reserve(length);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            packed += kCellSeparator;
        // A separator inside a cell would split it; the list shows a blank there instead.
        QString cell = cells[i];
        packed += cell.replace(kCellSeparator, QLatin1Char(' '));
    }
    return packed;
}

QStringList Unpacked(const QString& packed) {
    return packed.split(kCellSeparator);
}

} // namespace

CRoomListModel::CRoomListModel(QObject* parent) : QAbstractTableModel(parent) {}

int CRoomListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has children. Only shown rows count, never
    // pending or filtered-out ones.
    return parent.isValid() ? 0 : int(shown.size());
}

int CRoomListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers.size());
}

QVariant CRoomListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against shown, but the column is not. CellOf gives an empty view for a
    // column beyond the row's cells.
    if (!index.isValid() || index.row() >= int(shown.size()))
        return {};
    // Names and topics come from the server: isolated, so a direction control in one cannot
    // reorder what is drawn beside it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return IsolateText(CellOf(shown[std::size_t(index.row())], index.column()).toString());
    return {};
}

QVariant CRoomListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return headers[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

void CRoomListModel::sort(int column, Qt::SortOrder order) {
    // A negative column, or the same column and order as now, leaves everything as it is.
    if (column < 0 || (column == sortColumn && order == sortOrder))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The old shown order is copied so that RemapPersistent can find which id each persistent
    // index pointed at.
    const std::vector<int> before = shown;
    sortColumn = column;
    sortOrder = order;
    // Every row's spans are recomputed before sorting, because span.key points at the cell of the
    // sort column, which has just changed.
    for (int id = 0; id < int(rows.size()); ++id)
        UpdateSpans(id);
    SortIds(sorted);
    // shown is rebuilt by filtering the new sorted order, which keeps it a subsequence of sorted.
    // Pending rows stay pending.
    shown.clear();
    for (int id : sorted) {
        if (Passes(id))
            shown.push_back(id);
    }
    RemapPersistent(before);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CRoomListModel::Clear() {
    beginResetModel();
    headers.clear();
    rows.clear();
    // The vectors are released, not just emptied, since a listing may have grown them large.
    rows.shrink_to_fit();
    spans.clear();
    spans.shrink_to_fit();
    sorted.clear();
    sorted.shrink_to_fit();
    shown.clear();
    shown.shrink_to_fit();
    pending.clear();
    topicColumn = membersColumn = -1;
    endResetModel();
    // Cleared is emitted after the reset finishes, so receivers already see an empty model.
    emit Cleared();
}

void CRoomListModel::AddColumn(const QString& header) {
    const int column = int(headers.size());
    beginInsertColumns({}, column, column);
    headers << header;
    endInsertColumns();
    // Passes uses only the first column headed exactly "Topic" or "MemberCount". Without them the
    // filter gets empty topic and member text, so any ">N" filter hides every row.
    if (topicColumn < 0 && header == QLatin1String("Topic"))
        topicColumn = column;
    if (membersColumn < 0 && header == QLatin1String("MemberCount"))
        membersColumn = column;
}

int CRoomListModel::ColumnNamed(QStringView header) const {
    for (int i = 0; i < headers.size(); ++i) {
        if (headers[i] == header)
            return i;
    }
    return -1;
}

int CRoomListModel::AppendRow(const QStringList& cells) {
    // Ids are indexes into rows and spans, given in arrival order, and they stay valid until
    // Clear.
    const int id = int(rows.size());
    rows.push_back(Packed(cells));
    // spans must grow with rows before UpdateSpans indexes it.
    spans.emplace_back();
    UpdateSpans(id);
    pending.push_back(id);
    return id;
}

void CRoomListModel::SetCell(int id, int column, const QString& text) {
    if (id < 0 || id >= int(rows.size()) || column < 0)
        return;
    QStringList cells = Unpacked(rows[std::size_t(id)]);
    // Short rows are padded with empty cells up to the changed column. Setting column 3 of a
    // two-cell row yields four cells.
    while (cells.size() <= column)
        cells << QString();
    cells[column] = text;
    // A pending row only needs its text replaced, because Flush will place it. A shown row must
    // leave shown and sorted before its text and spans change, since RowOf's binary search and the
    // order of sorted still rest on the old key.
    const bool waiting = std::find(pending.begin(), pending.end(), id) != pending.end();
    if (!waiting) {
        // The new text may sort or filter differently: the row goes round again.
        if (const int row = RowOf(id); row >= 0) {
            beginRemoveRows({}, row, row);
            shown.erase(shown.begin() + row);
            endRemoveRows();
        }
        // Flush, sort and SetFilter keep every id that is not pending inside sorted, so this find
        // lands on the id.
        sorted.erase(std::find(sorted.begin(), sorted.end(), id));
        pending.push_back(id);
    }
    // The text and spans change only after the row has left both ordered lists.
    rows[std::size_t(id)] = Packed(cells);
    UpdateSpans(id);
}

void CRoomListModel::Flush() {
    if (pending.empty())
        return;
    std::vector<int> batch;
    // The swap leaves pending empty and takes its ids without copying them.
    batch.swap(pending);
    SortIds(batch);
    // Every batch id enters sorted, including those the filter rejects, so a later wider filter
    // can show them.
    MergeInto(sorted, batch);
    std::vector<int> passing;
    passing.reserve(batch.size());
    for (int id : batch) {
        if (Passes(id))
            passing.push_back(id);
    }
    // When nothing passes, sorted has still changed, but the view needs no signal because shown
    // did not.
    if (passing.empty())
        return;
    // The new rows go in at the end first, then take their sorted places in one layout change.
    const int first = int(shown.size());
    // If the first new row does not sort before the last shown one, appending already keeps shown
    // sorted, and the single insert is the whole update. This happens, for example, when rows
    // arrive in name order while the list sorts by name.
    const bool inOrder = shown.empty() || !Less(passing.front(), shown.back());
    beginInsertRows({}, first, first + int(passing.size()) - 1);
    shown.insert(shown.end(), passing.begin(), passing.end());
    endInsertRows();
    if (inOrder)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> before = shown;
    // Otherwise shown is cut back to its old length and the batch is merged in under a layout
    // change. before holds the appended order the view was just told about.
    shown.resize(std::size_t(first));
    MergeInto(shown, passing);
    RemapPersistent(before);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CRoomListModel::RowOf(int id) const {
    if (id < 0 || id >= int(rows.size()))
        return -1;
    // lower_bound works because shown is sorted by Less, and Less breaks every tie by id. No two
    // ids compare equal, so the found position holds this id or the id is not shown.
    const auto at = std::lower_bound(shown.begin(), shown.end(), id,
                                     [this](int a, int b) { return Less(a, b); });
    return at != shown.end() && *at == id ? int(at - shown.begin()) : -1;
}

int CRoomListModel::IdAt(int row) const {
    return row >= 0 && row < int(shown.size()) ? shown[std::size_t(row)] : -1;
}

int CRoomListModel::FindRow(QStringView name) const {
    for (std::size_t row = 0; row < shown.size(); ++row) {
        // The cell is compared exactly and case-sensitively with the raw cell text, not the
        // isolated display text.
        if (CellOf(shown[row], nameColumn) == name)
            return int(row);
    }
    return -1;
}

QString CRoomListModel::Cell(int row, int column) const {
    const int id = IdAt(row);
    return id >= 0 ? CellOf(id, column).toString() : QString();
}

void CRoomListModel::SetFilter(const CRoomListFilter& newFilter) {
    if (newFilter == filter)
        return;
    // Narrows is asked before filter is replaced, because it compares against the old filter.
    const bool narrowing = newFilter.Narrows(filter);
    beginResetModel();
    filter = newFilter;
    // A narrower filter only has to look at the rows the last one passed.
    std::vector<int> from;
    // When narrowing, shown is the source and sorted is untouched. Otherwise sorted is moved out,
    // filtered and swapped back below, so sorted never loses rows. Going from "chat" to "chatter"
    // scans only the rows "chat" passed.
    from.swap(narrowing ? shown : sorted);
    shown.clear();
    for (int id : from) {
        if (Passes(id))
            shown.push_back(id);
    }
    if (!narrowing)
        sorted.swap(from);
    endResetModel();
}

int CRoomListModel::CompareCells(QStringView a, QStringView b) {
    return CompareKeys(SortKey::Of(a), SortKey::Of(b));
}

CRoomListModel::SortKey CRoomListModel::SortKey::Of(QStringView cell) {
    return AllDigits(cell) ? SortKey{WithoutLeadingZeros(cell), true} : SortKey{cell, false};
}

int CRoomListModel::CompareKeys(const SortKey& a, const SortKey& b) {
    // Two numbers with different digit counts order by length, with no parsing and no overflow.
    // Equal lengths fall through to text comparison, which for digits is numeric order. So "9"
    // sorts before "10", but "9" and "10a" compare as text and "10a" comes first.
    if (a.number && b.number && a.text.size() != b.text.size())
        return a.text.size() < b.text.size() ? -1 : 1;
    return a.text.compare(b.text, Qt::CaseSensitive);
}

quint32 CRoomListModel::SpanOf(const QString& packed, const SortKey& key) {
    // Cells start within the first 64 Ki characters of a row and sort by their first 32 Ki.
    const qsizetype start = key.text.isEmpty() ? 0 : key.text.data() - packed.constData();
    // A key starting past 0xFFFF gets span 0, which reads back as an empty text key, so such rows
    // tie on it and fall to the next rule.
    if (start < 0 || start > 0xFFFF)
        return 0;
    const quint32 length = quint32(std::min<qsizetype>(key.text.size(), 0x7FFF));
    return quint32(start) << 16 | length << 1 | (key.number ? 1u : 0u);
}

CRoomListModel::SortKey CRoomListModel::KeyAt(int id, quint32 span) const {
    const QStringView packed(rows[std::size_t(id)]);
    // Decodes the three fields SpanOf packed. The offsets are only right for the text they were
    // computed from, so spans are recomputed whenever rows[id] is replaced.
    return {packed.mid(span >> 16, (span >> 1) & 0x7FFF), (span & 1u) != 0};
}

void CRoomListModel::UpdateSpans(int id) {
    const QString& packed = rows[std::size_t(id)];
    KeySpans& span = spans[std::size_t(id)];
    span.key = SpanOf(packed, SortKey::Of(CellOf(id, sortColumn)));
    // When sorting by the name column, the name tiebreak is the same key, so it is not computed
    // twice.
    span.name =
        sortColumn == nameColumn ? span.key : SpanOf(packed, SortKey::Of(CellOf(id, nameColumn)));
}

void CRoomListModel::SortIds(std::vector<int>& ids) const {
    std::sort(ids.begin(), ids.end(), [this](int a, int b) { return Less(a, b); });
}

QStringView CRoomListModel::CellOf(int id, int column) const {
    const QString& packed = rows[std::size_t(id)];
    qsizetype start = 0;
    // Each pass skips one separator from the start. A column past the last cell gives an empty
    // view, and the view is valid only while rows[id] is unchanged.
    for (int i = 0; i < column; ++i) {
        start = packed.indexOf(kCellSeparator, start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = packed.indexOf(kCellSeparator, start);
    if (end < 0)
        end = packed.size();
    return QStringView(packed).mid(start, end - start);
}

bool CRoomListModel::Less(int a, int b) const {
    const KeySpans& x = spans[std::size_t(a)];
    const KeySpans& y = spans[std::size_t(b)];
    int order = CompareKeys(KeyAt(a, x.key), KeyAt(b, y.key));
    // Rows order by the sort key, then by the name cell unless the sort key already is the name,
    // then by id. Descending flips only the first two, so equal rows keep arrival order either
    // way.
    if (order == 0 && sortColumn != nameColumn)
        order = CompareKeys(KeyAt(a, x.name), KeyAt(b, y.name));
    if (order != 0)
        return sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
    return a < b;
}

bool CRoomListModel::Passes(int id) const {
    if (filter.IsEmpty())
        return true;
    return filter.Matches(CellOf(id, nameColumn),
                          topicColumn >= 0 ? CellOf(id, topicColumn) : QStringView(),
                          membersColumn >= 0 ? CellOf(id, membersColumn) : QStringView());
}

void CRoomListModel::RemapPersistent(const std::vector<int>& before) {
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        // Each persistent index follows the id it pointed at in before. A row that is now filtered
        // out or gone gets an invalid index.
        const int id = index.row() < int(before.size()) ? before[std::size_t(index.row())] : -1;
        const int row = RowOf(id);
        to << (row >= 0 ? createIndex(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

void CRoomListModel::MergeInto(std::vector<int>& target, const std::vector<int>& sortedIds) const {
    // A batch is small next to a big list: each new row finds its place by galloping from
    // where the last one went, so a merge compares about m log(n/m) rows, not all n + m.
    std::vector<int> merged;
    merged.reserve(target.size() + sortedIds.size());
    const auto less = [this](int a, int b) { return Less(a, b); };
    auto from = target.begin();
    for (const int id : sortedIds) {
        std::size_t step = 1;
        auto probe = from;
        // From the current start, probes land at offsets 1, 3, 7, 15 and so on, until the id sorts
        // before the probed row or the target runs out.
        while (std::size_t(target.end() - probe) > step && !less(id, *(probe + step))) {
            probe += std::ptrdiff_t(step);
            step *= 2;
        }
        // limit is one past the row that stopped the gallop, or the end when the gallop ran out.
        // upper_bound therefore searches only the last unsearched gap.
        const auto limit = std::size_t(target.end() - probe) > step
                               ? probe + std::ptrdiff_t(step) + 1
                               : target.end();
        const auto at = std::upper_bound(probe, limit, id, less);
        // The target rows before the insertion point are copied in one go, then the id. Because
        // sortedIds is itself in order, the next search starts where this one ended.
        merged.insert(merged.end(), from, at);
        merged.push_back(id);
        from = at;
    }
    merged.insert(merged.end(), from, target.end());
    target.swap(merged);
}
