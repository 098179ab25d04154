/*
 * Holds the room list pane: a filter box, a count label and a sorted tree over a CRoomListModel.
 * Rows come in through AddRow and reach the model in batches, either when batchTimer fires or when
 * FlushRows is called directly. Filter text applies after a short pause, or at once on Enter,
 * which also emits FilterEntered. BeginListing starts the quiet timer, and the listing counts as
 * done once two of its ticks in a row see the same total. The selected room's name is kept across
 * Clear and filtering in keptName and selected again after each flush.
 */
#include "chat/RoomListCtrl.h"

#include "chat/RoomListFilter.h"
#include "chat/RoomListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kFilterDelayMs = 150;

QString Count(long long count) {
    QLocale locale;
    // Without a locale of the user's the figure still gets its thousands separators.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    return locale.toString(count);
}

} // namespace

// Starts sorted ascending by the first column, the room name.
CRoomListCtrl::CRoomListCtrl(QWidget* parent)
    : QWidget(parent), model(new CRoomListModel(this)), filterBox(new QLineEdit(this)),
      progress(new QLabel(this)), tree(new QTreeView(this)) {
    filterBox->setObjectName(QStringLiteral("roomFilter"));
    filterBox->setPlaceholderText(
        QStringLiteral("Find rooms by name or topic; >20 for more than 20 members"));
    filterBox->setClearButtonEnabled(true);
    progress->setObjectName(QStringLiteral("roomListProgress"));

    tree->setObjectName(QStringLiteral("roomListView"));
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    tree->header()->setStretchLastSection(false);
    tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tree->setModel(model);
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    setFocusProxy(tree);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 6, 2);
    top->addWidget(filterBox, 1);
    top->addWidget(progress);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(tree, 1);

    batchTimer.setSingleShot(true);
    batchTimer.setInterval(kBatchMs);
    connect(&batchTimer, &QTimer::timeout, this, &CRoomListCtrl::FlushRows);
    filterTimer.setSingleShot(true);
    filterTimer.setInterval(kFilterDelayMs);
    connect(&filterTimer, &QTimer::timeout, this, &CRoomListCtrl::ApplyFilter);
    quietTimer.setInterval(kListingQuietMs);
    connect(&quietTimer, &QTimer::timeout, this, &CRoomListCtrl::ListingQuiet);
    // Every keystroke restarts the single-shot timer, so the filter applies kFilterDelayMs after
    // the last one.
    connect(filterBox, &QLineEdit::textChanged, this, [this] { filterTimer.start(); });
    connect(filterBox, &QLineEdit::returnPressed, this, [this] {
        ApplyFilter();
        emit FilterEntered();
    });
    // A room the user picks himself replaces the one remembered from before a refresh.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selecting)
            keptName.clear();
    });
}

void CRoomListCtrl::Clear() {
    // With nothing selected, any name kept from an earlier clear stays kept.
    if (const QString selected = SelectedName(); !selected.isEmpty())
        keptName = selected;
    batchTimer.stop();
    quietTimer.stop();
    listing = Listing::None;
    model->Clear();
    ShowProgress();
}

void CRoomListCtrl::AddColumn(const QString& header, int width) {
    const int column = model->columnCount();
    model->AddColumn(header);
    tree->header()->resizeSection(column, width);
    // Taking every column away forgets the sorted column; its return brings it back.
    if (column == model->SortColumn())
        tree->header()->setSortIndicator(column, model->SortOrder());
}

int CRoomListCtrl::AddRow(const QStringList& cells) {
    // Started only when idle, so a batch reaches the model kBatchMs after its first row; later
    // rows do not push the flush back.
    if (!batchTimer.isActive())
        batchTimer.start();
    return model->AppendRow(cells);
}

void CRoomListCtrl::FlushRows() {
    batchTimer.stop();
    model->Flush();
    Reselect();
    ShowProgress();
}

void CRoomListCtrl::BeginListing() {
    listing = Listing::Running;
    // -1 cannot equal any total, so the first quiet tick never ends the listing: at least two
    // ticks must pass.
    rowsSeen = -1;
    quietTimer.start();
    ShowProgress();
}

int CRoomListCtrl::ColumnCount() const {
    return model->columnCount();
}

QString CRoomListCtrl::HeaderText(int column) const {
    return model->Header(column);
}

int CRoomListCtrl::ColumnWidth(int column) const {
    return tree->columnWidth(column);
}

int CRoomListCtrl::RowCount() const {
    return model->rowCount();
}

QString CRoomListCtrl::CellText(int row, int column) const {
    return model->Cell(row, column);
}

QRect CRoomListCtrl::RowRect(int row) const {
    return tree->visualRect(model->index(row, 0));
}

QString CRoomListCtrl::SelectedName() const {
    const QModelIndexList rows = tree->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : model->Cell(rows.first().row(), 0);
}

long long CRoomListCtrl::FilterMoreThan() const {
    const auto bound = CRoomListFilter(filterBox->text()).MoreThan();
    // -1 when the filter text gives no member bound.
    return bound ? static_cast<long long>(*bound) : -1;
}

void CRoomListCtrl::ApplyFilter() {
    filterTimer.stop();
    // Pending rows are flushed first so that the new filter covers them too.
    FlushRows();
    const QString selected = SelectedName();
    if (!selected.isEmpty())
        keptName = selected;
    model->SetFilter(CRoomListFilter(filterBox->text()));
    Reselect();
    ShowProgress();
}

void CRoomListCtrl::Reselect() {
    if (keptName.isEmpty())
        return;
    const int row = model->FindRow(keptName);
    // A room not found yet stays in keptName, so a later flush can select it once its row arrives.
    if (row < 0)
        return;
    const QModelIndex index = model->index(row, 0);
    // The selection change made here is not taken for the user's choice.
    selecting = true;
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    selecting = false;
    tree->scrollTo(index);
    keptName.clear();
}

void CRoomListCtrl::ShowProgress() {
    const int total = model->TotalCount();
    if (listing == Listing::Running) {
        progress->setText(QStringLiteral("Listing rooms\u2026 ") + Count(total));
    } else if (listing == Listing::None && total == 0) {
        progress->clear();
    } else if (model->Filter().IsEmpty()) {
        progress->setText(Count(total) +
                          (total == 1 ? QStringLiteral(" room") : QStringLiteral(" rooms")));
    } else {
        // A filter shows the full total next to the rows it lets through, for example "1,200
        // rooms, 35 shown".
        progress->setText(Count(total) + QStringLiteral(" rooms, ") + Count(model->rowCount()) +
                          QStringLiteral(" shown"));
    }
}

void CRoomListCtrl::ListingQuiet() {
    const int total = model->TotalCount();
    // Stores the new total and goes on only when it equals the one from the previous tick: ticks
    // seeing 500 and then 500 end the listing, while 480 and then 500 wait for another tick.
    if (std::exchange(rowsSeen, total) != total)
        return;
    quietTimer.stop();
    listing = Listing::Done;
    // The last batch is flushed at once, and the count then shows the finished total.
    FlushRows();
}
