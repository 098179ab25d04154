/*
 * A one-column tree widget used as a flat list of members. Each row carries its text plus three
 * values in user roles: item data, the image index and the known modes. Every accessor goes
 * through Row, so a bad index is ignored or reads as a default. Icons are loaded once in the
 * constructor, and two one-shot flags let callers report a failed image load or a full list only
 * once. Selection queries read the selection model's ranges, and a right click asks for the
 * context menu.
 */
#include "chat/MemberListCtrl.h"

#include "chat/MemberModes.h"
#include "display/QtColors.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

namespace {

// The image index is stored apart from the icon, so RowImage still returns it when no icons were
// loaded.
constexpr int kItemDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kModesRole = Qt::UserRole + 2;
// Row texts are read back with room for 1023 characters.
constexpr int kMaxRowText = 1023;

} // namespace

CMemberListCtrl::CMemberListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("memberList%1").arg(IDC_MEMBERLIST));
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    setColumnWidth(0, kColumnWidth);
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);

    InitIconResources();
    imagesLoaded = true;
    // If any icon fails to load, the whole set is cleared, so every row shows no icon rather than
    // a mix; TakeImageFailure reports this.
    for (int i = 0; i < MemberImageCount; ++i) {
        const QIcon icon(QString::fromUtf8(MemberImageResourcePath(i).data(),
                                           qsizetype(MemberImageResourcePath(i).size())));
        if (icon.isNull() || icon.pixmap(16, 16).isNull())
            imagesLoaded = false;
        images.append(icon);
    }
    if (!imagesLoaded)
        images.clear();
}

// Returns true once at most, and only when the icons failed to load.
bool CMemberListCtrl::TakeImageFailure() {
    if (imagesLoaded || imageFailureTaken)
        return false;
    imageFailureTaken = true;
    return true;
}

// True on the first call while full. DeleteRow re-arms it once the list drops below full, so each
// new filling can give one notice.
bool CMemberListCtrl::TakeFullNotice() {
    if (!Full() || fullNoticeTaken)
        return false;
    fullNoticeTaken = true;
    return true;
}

int CMemberListCtrl::RowCount() const {
    return topLevelItemCount();
}

// Out-of-range rows give null, so the setters then do nothing and the getters return -1, 0 or an
// empty string.
QTreeWidgetItem* CMemberListCtrl::Row(int row) const {
    return row >= 0 && row < topLevelItemCount() ? topLevelItem(row) : nullptr;
}

int CMemberListCtrl::AddRow(const std::string& text, int image, std::int32_t knownModes) {
    if (Full())
        return -1;
    // Everything is set before the row joins the list: a big listing then costs one insertion
    // per member and no change notifications.
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(text));
    // Item data starts at 0 while known modes take the join modes; RowHasVoice in MemberEvents
    // reads both.
    item->setData(0, kItemDataRole, 0);
    item->setData(0, kModesRole, knownModes);
    item->setData(0, kImageRole, image);
    if (image >= 0 && image < images.size())
        item->setIcon(0, images[image]);
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

// A linear, case-insensitive scan that returns the first matching row, or -1.
int CMemberListCtrl::FindRow(const std::string& nickname) const {
    const QString wanted = QString::fromStdString(nickname);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->text(0).compare(wanted, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void CMemberListCtrl::DeleteRow(int row) {
    // Deleting a QTreeWidgetItem removes it from the tree, and deleting the null that a bad row
    // gives does nothing.
    delete Row(row);
    if (!Full())
        fullNoticeTaken = false;
}

std::string CMemberListCtrl::RowText(int row) const {
    const QTreeWidgetItem* item = Row(row);
    return item ? item->text(0).left(kMaxRowText).toStdString() : std::string();
}

void CMemberListCtrl::SetRowText(int row, const std::string& text) {
    if (QTreeWidgetItem* item = Row(row))
        item->setText(0, QString::fromStdString(text));
}

int CMemberListCtrl::RowImage(int row) const {
    const QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void CMemberListCtrl::SetRowImage(int row, int image) {
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return;
    item->setData(0, kImageRole, image);
    // An index outside the loaded icons shows no icon but is still stored.
    item->setIcon(0, image >= 0 && image < images.size() ? images[image] : QIcon());
}

std::int32_t CMemberListCtrl::ItemData(int row) const {
    const QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kItemDataRole).toInt() : 0;
}

void CMemberListCtrl::SetItemData(int row, std::int32_t value) {
    if (QTreeWidgetItem* item = Row(row))
        item->setData(0, kItemDataRole, value);
}

std::int32_t CMemberListCtrl::KnownModes(int row) const {
    const QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kModesRole).toInt() : 0;
}

void CMemberListCtrl::SetKnownModes(int row, std::int32_t modes) {
    if (QTreeWidgetItem* item = Row(row))
        item->setData(0, kModesRole, modes);
}

std::vector<int> CMemberListCtrl::SelectedRows() const {
    // The selection model keeps the selection as ranges of rows, so this costs what is
    // selected, not what is listed: the idle pass asks it on every turn of the loop.
    std::vector<int> rows;
    const QItemSelection ranges = selectionModel()->selection();
    for (const QItemSelectionRange& range : ranges) {
        // Ranges of child items are skipped; only top-level rows are members.
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Sorting and removing duplicates give ascending rows with each one once, whatever order or
    // overlap the ranges have.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Takes the lowest top row among the ranges, so it is the topmost selected member rather than the
// one clicked first; it is empty when nothing is selected.
std::string CMemberListCtrl::SelectedMember() const {
    int first = -1;
    const QItemSelection ranges = selectionModel()->selection();
    for (const QItemSelectionRange& range : ranges) {
        if (!range.parent().isValid() && (first < 0 || range.top() < first))
            first = range.top();
    }
    return first >= 0 ? RowText(first) : std::string();
}

std::vector<std::string> CMemberListCtrl::SelectedMembers() const {
    std::vector<std::string> names;
    for (const int row : SelectedRows())
        names.push_back(RowText(row));
    return names;
}

void CMemberListCtrl::SelectRow(int row, bool selected) {
    if (QTreeWidgetItem* item = Row(row))
        item->setSelected(selected);
}

void CMemberListCtrl::SetTextColor(ColorRef color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ToQColor(color));
    setPalette(pal);
}

void CMemberListCtrl::SetBackgroundColor(ColorRef color) {
    QPalette pal = palette();
    // Window is set along with Base so the area below the last row takes the same colour.
    pal.setColor(QPalette::Base, ToQColor(color));
    pal.setColor(QPalette::Window, ToQColor(color));
    setPalette(pal);
}

void CMemberListCtrl::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so a right click has already updated the selection before it is
    // checked; no menu is requested when nothing ends up selected.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (!selectedItems().isEmpty())
        emit ContextMenuRequested(kPopupPartList, event->globalPosition().toPoint());
}
