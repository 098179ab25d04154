#pragma once

#include "chat/RoomPropertyChange.h"

#include <QDialog>

#include <cstdint>

class CPrompter;
class CRoomPropConnect;
class CRoomPropInfo;
class QDialogButtonBox;
class QTabWidget;

// The modal room properties sheet: the IRC page always, the IRCX page only for an IRCX server.
// OK takes the pages' values (a limit that is no whole number keeps the sheet open with the
// standard message); Cancel takes nothing.
class CRoomPropSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kCaptionId = 61209;
    static constexpr const char* kLimitMessage = "Please enter a positive integer.";

    // The prompter shows the sheet's message and must outlive it.
    CRoomPropSheet(CPrompter& prompter, bool ircx, QWidget* parent = nullptr);

    CRoomPropInfo& InfoPage() const { return *info; }
    // Null on an IRC server.
    CRoomPropConnect* ConnectPage() const { return connectPage; }
    QTabWidget* Pages() const { return pages; }
    QDialogButtonBox* Buttons() const { return buttons; }

    // Every changed property in the order it is sent: the IRC page's, then the IRCX page's.
    RoomPropertyChanges Changes(std::int32_t roomModesAtOpen) const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CPrompter& prompter;
    QTabWidget* pages = nullptr;
    CRoomPropInfo* info = nullptr;
    CRoomPropConnect* connectPage = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
