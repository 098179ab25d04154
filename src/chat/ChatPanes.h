#pragma once

#include <string>

class CHistory;
class CInputREdit;
class CMsChatPr;
class CRoomListCtrl;
class QWidget;

// The panes of the chat view as the chat parts use them: the view implements this, the chat
// parts never see the view itself. Tab indices are those of CViewState.
class IChatPanes {
public:
    IChatPanes() = default;
    IChatPanes(const IChatPanes&) = delete;
    IChatPanes& operator=(const IChatPanes&) = delete;

    // The chat protocol control; null when it could not be made.
    virtual CMsChatPr* Control() const = 0;
    virtual CHistory* ServerPane() const = 0;
    virtual CInputREdit* Input() const = 0;
    virtual CRoomListCtrl* RoomList() const = 0;
    // The row of the room list clicked last, -1 for none.
    virtual int RoomListClickedRow() const = 0;
    // The window the chat parts' dialogs belong to; its top-level window carries the caption.
    virtual QWidget* DialogParent() = 0;

    // Adds a room tab with an empty record and selects it; false when every slot is taken.
    virtual bool NewRoomTab() = 0;
    // Selects a tab as if the user had clicked it.
    virtual void SelectTab(int index) = 0;
    virtual void SetTabMark(int index, int image) = 0;
    virtual void SetTabText(int index, const std::string& text) = 0;
    // Takes a tab off the strip without a tab change; its record is the caller's to remove.
    virtual void RemoveTabLabel(int index) = 0;
    // Repaints the view.
    virtual void Refresh() = 0;

protected:
    ~IChatPanes() = default;
};
