#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class CRoomListModel;
class QLabel;
class QLineEdit;
class QTreeView;

// The room list pane of tab 0: a filter box with the listing's progress beside it, and below them
// the rows of CRoomListModel in a list view (report form, one row selectable, whole rows
// highlighted, sorted by the clicked header, the first column by default).
//
// Rows handed over while a listing runs are shown in batches, a few times a second, so a big
// network's listing never stalls the window. The listing counts as finished once no row has come
// for a second: the progress then gives the final count.
class CRoomListCtrl : public QWidget {
    Q_OBJECT

public:
    // How long rows wait before they are shown, and the quiet time that ends a listing.
    static constexpr int kBatchMs = 100;
    static constexpr int kListingQuietMs = 1000;

    explicit CRoomListCtrl(QWidget* parent = nullptr);

    QTreeView* Tree() const { return tree; }
    CRoomListModel& Model() const { return *model; }
    QLineEdit* FilterBox() const { return filterBox; }
    QLabel* Progress() const { return progress; }

    // Takes every row and column away. The selected room is remembered and selected again when a
    // later listing brings it back.
    void Clear();
    void AddColumn(const QString& header, int width);
    // A row joins the list with the next batch; the answer is its id in the model.
    int AddRow(const QStringList& cells);
    // Shows every row still waiting, at once.
    void FlushRows();
    // A listing was asked for: the progress shows it until its rows stop coming.
    void BeginListing();

    int ColumnCount() const;
    QString HeaderText(int column) const;
    int ColumnWidth(int column) const;
    int RowCount() const;
    QString CellText(int row, int column) const;
    // The place of a row in the viewport, empty when the row is not shown.
    QRect RowRect(int row) const;
    // The first cell of the selected row; empty when none is selected.
    QString SelectedName() const;

    // The member minimum typed in the filter box (">N": more than N), -1 when there is none.
    long long FilterMoreThan() const;

signals:
    // The user pressed Enter in the filter box.
    void FilterEntered();

private:
    void ApplyFilter();
    void Reselect();
    void ShowProgress();
    void ListingQuiet();

    CRoomListModel* model;
    QLineEdit* filterBox;
    QLabel* progress;
    QTreeView* tree;
    QTimer batchTimer;
    QTimer filterTimer;
    QTimer quietTimer;
    enum class Listing { None, Running, Done };
    Listing listing = Listing::None;
    // Rows received at the last tick of the quiet timer.
    int rowsSeen = -1;
    // A room selected before the list was cleared, selected again when it is listed again.
    QString keptName;
    bool selecting = false;
};
