#pragma once

#include "settings/ColorRef.h"

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

// The member list of a room: one row per member in the order they were added, each with the
// nickname, a role image and a 32-bit item data value. Several rows can be selected; the
// selection stays visible without focus. It shows state only; the member events fill it.
class CMemberListCtrl : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 200;
    static constexpr int kPopupPartList = 1;
    // A room lists at most this many members: a server that names millions would otherwise
    // hold gigabytes in the list. Far above the biggest rooms of real networks.
    static constexpr int kMaxRows = 50000;

    explicit CMemberListCtrl(QWidget* parent = nullptr);

    // False when the member images could not be loaded; the list then shows no images.
    bool ImagesLoaded() const { return imagesLoaded; }
    // True the first time it is asked after the images failed to load: the failure is reported
    // once per list.
    bool TakeImageFailure();

    int RowCount() const;
    bool Full() const { return RowCount() >= kMaxRows; }
    // True the first time it is asked while the list is full; asked again only after the list
    // had room again, so the user hears of the cap once each time it is reached.
    bool TakeFullNotice();
    // Appends a row with item data 0 and the member's known modes; returns its index, or -1
    // when the list is full.
    int AddRow(const std::string& text, int image, std::int32_t knownModes = 0);
    // The row whose whole text is the nickname, without regard to case; -1 when none.
    int FindRow(const std::string& nickname) const;
    void DeleteRow(int row);

    std::string RowText(int row) const;
    void SetRowText(int row, const std::string& text);
    int RowImage(int row) const;
    void SetRowImage(int row, int image);
    std::int32_t ItemData(int row) const;
    void SetItemData(int row, std::int32_t value);
    // The member's modes as last reported (join or change); the voice test of moderation uses it.
    std::int32_t KnownModes(int row) const;
    void SetKnownModes(int row, std::int32_t modes);

    // The text of the first selected row in row order, or empty.
    std::string SelectedMember() const;
    // The texts of every selected row in row order.
    std::vector<std::string> SelectedMembers() const;
    void SelectRow(int row, bool selected = true);

    void SetTextColor(ColorRef color);
    void SetBackgroundColor(ColorRef color);

signals:
    // A right click that left a row selected asks for the "PartList" menu at a screen point.
    void ContextMenuRequested(int popupIndex, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* Row(int row) const;
    // The selected rows in row order.
    std::vector<int> SelectedRows() const;

    bool imagesLoaded = false;
    bool imageFailureTaken = false;
    bool fullNoticeTaken = false;
    QList<QIcon> images;
};
