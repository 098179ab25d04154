#pragma once

#include "chattypes/ConnectionState.h"

#include "app/Prompter.h"
#include "chat/ChatRoom.h"
#include "control/ItemBag.h"
#include "control/RoomObject.h"
#include "control/Variant.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CChatSettings;
class CCommandTable;
class CHistory;
class CInputREdit;
class CMsChatPr;
class CRoomsTab;
class CSendBar;
class QMenu;
class QTreeWidget;

// The one view of the main frame. It creates and owns every pane (the hidden chat protocol
// control, the tab strip with the room list, the server pane and one tab per room, the input box,
// the member lists and the send bar), keeps the state that the commands and the control's events
// share, lays the panes out, switches panes when the tab changes and shows the context menus.
// Every command of the menus, keys, toolbars and context menus reaches it through the command
// table.
class CGabbexView : public QWidget {
    Q_OBJECT
public:
    // Makes the control; null when it cannot be made.
    using ControlFactory = std::function<CMsChatPr*(QObject* parent)>;
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr int kRoomSlots = 50;
    static constexpr int kFirstRoomTab = 2;
    static constexpr int kInputHeightTall = 85;
    static constexpr int kInputHeightShort = 28;
    static constexpr int kTallBoundary = 195;

    CGabbexView(CChatSettings& settings, CCommandTable& commands, QWidget* parent = nullptr,
                ControlFactory makeControl = {});
    ~CGabbexView() override;

    // The creation steps; false when the view cannot be made (the program then ends).
    bool Create();

    // View state shared by the chat code.
    std::int32_t connectionState = 0;
    std::int32_t serverProtocol = -1;
    bool listRoomsAtLogon = true;
    std::string ownNickname;
    std::int32_t currentTab = 0;
    std::int32_t lastTab = -1;
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
    bool awayMode = false;
    bool messageBeeps = false;
    bool unseenMessages = false;
    bool roomKeyNeeded = false;
    bool ownSysop = false;
    bool ownOwner = false;
    // Room records by tab index; slots 0 and 1 stay empty.
    std::array<std::unique_ptr<CChatRoom>, kRoomSlots> rooms;

    // Panes and parts (owned by the view through Qt's parent chain, except the room records).
    CMsChatPr* Control() const { return control; }
    CRoomsTab* Tabs() const { return tabs; }
    CInputREdit* Input() const { return input; }
    CHistory* ServerPane() const { return serverPane; }
    QTreeWidget* RoomList() const { return roomList; }
    CSendBar* SendBar() const { return sendBar; }
    CChatSettings& Settings() const { return settings; }
    CCommandTable& Commands() const { return commands; }
    CPrompter& Prompter() { return prompter; }

    // The record of the current tab, null on tabs 0 and 1.
    CChatRoom* CurrentRoom() const;
    // The record of a room tab, null for any other index.
    CChatRoom* RoomAt(int index) const;
    // The record holding a room object, null when no tab holds it.
    CChatRoom* RoomRecord(const CRoomObject& room) const;
    bool IsRoomTab() const { return currentTab >= kFirstRoomTab; }
    // The pane that Clear and Save work on: the server pane on tab 1, the room's pane on a
    // room tab, none on tab 0.
    CHistory* SelectedPane() const;

    // Tabs.
    // Adds a room tab with an empty record and selects it; false when every slot is taken.
    bool NewRoomTab();
    // Selects a tab as if the user had clicked it.
    void SelectTab(int index);
    void SetTabMark(int index, int image);
    // The room lookup: the tab index of the record holding the room object, or -1.
    int LookupRoom(const CRoomObject& room) const;

    // Lays the panes out for the current size and tab.
    void Layout();
    // Opens one sub-menu of menu 134 at a point on the screen.
    void ShowContextMenu(int position, const QPoint& globalPos);
    // The context menu 134 (its sub-menus by position) and the one opened last.
    QMenu* ContextMenu(int position) const;

    // Opens a page of the maker's web site, or a help page; tests replace the opener.
    void OpenWebPage(const QString& address);
    void SetUrlOpener(UrlOpener opener) { urlOpener = std::move(opener); }
    static QString MakerSite();
    // The help page shipped with the program; empty when it cannot be found.
    static QString HelpFilePath();

    // The row of the room list clicked last, -1 for none.
    int roomListClickedRow = -1;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creation pieces.
    void CreatePanes();
    void CreateRoomListTab();
    void CreateServerTab();
    void InstallCommands();
    void InstallPaneCommands();
    void InstallConnectionCommands();
    void InstallRoomCommands();
    void InstallMemberCommands();
    void InstallLanguageCommands();
    void InstallHelpCommands();
    void ConnectControlEvents();
    void OnTabChanged(int index);
    void OnTimer();
    // Runs one of Send, Whisper or Action for an Enter key in the input box; true when it did.
    bool HandleInputKey(const QKeyEvent* key);
    // Logs off on the way out when the connection is up.
    void LogOffOnDestroy();
    bool MemberSelected() const;
    bool ConversationPaneHasFocus() const;
    void ShowHelp(const QString& anchor);

    // Event handlers, one per event of the control; the chat code fills them.
    void OnConnectionStateChanged(ConnectionState newState);
    void OnConnectionError(std::int32_t code, const std::string& description);
    void OnRoomStateChanged(const CRoomObject& room, std::int32_t newState);
    void OnRoomError(const CRoomObject& room, std::int32_t code, const std::string& description);
    void OnMemberListBegin(const CRoomObject& room);
    void OnMemberListEnd(const CRoomObject& room);
    void OnMemberJoined(const CRoomObject& room, const std::string& nickname,
                        const CItemBag& member);
    void OnMemberLeft(const CRoomObject& room, const std::string& nickname);
    void OnUserPropertiesReceived(const CItemBag& user);
    void OnUserPropertyChanged(const std::string& nickname, const std::string& propertyName,
                               const CVariant& oldValue, const CVariant& newValue);
    void OnMemberPropertiesReceived(const CRoomObject& room, const CItemBag& member);
    void OnMemberPropertyChanged(const CRoomObject& room, const std::string& nickname,
                                 const std::string& changedBy, const std::string& propertyName,
                                 const CVariant& oldValue, const CVariant& newValue);
    void OnMemberKicked(const CRoomObject& room, const std::string& nickname,
                        const std::string& reason);
    void OnRoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties);
    void OnRoomPropertyChanged(const CRoomObject& room, const std::string& changedBy,
                               const std::string& propertyName, const CVariant& oldValue,
                               const CVariant& newValue);
    void OnInvitationReceived(const std::string& roomName, const CItemBag& inviter);
    void OnPrivateMessageReceived(const std::string& sender, std::int32_t type,
                                  const CVariant& text);
    void OnServerTextReceived(std::int32_t kind, const std::string& text);
    void OnRoomMessageReceived(const CRoomObject& room, const std::string& sender,
                               std::int32_t type, const CVariant& text);

    CChatSettings& settings;
    CCommandTable& commands;
    ControlFactory makeControl;
    UrlOpener urlOpener;
    CPrompter prompter;
    CMsChatPr* control = nullptr;
    CRoomsTab* tabs = nullptr;
    CInputREdit* input = nullptr;
    CHistory* serverPane = nullptr;
    QTreeWidget* roomList = nullptr;
    CSendBar* sendBar = nullptr;
    QMenu* contextMenu = nullptr;
    QTimer timer1;
    bool created = false;
};
