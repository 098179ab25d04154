#pragma once

#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/Prompter.h"
#include "chat/RoomListCtrl.h"
#include "chat/ViewState.h"
#include "translation/TranslationFlow.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CChatParts;
class CFindBar;
class CChatSettings;
class CCommandTable;
class CHistory;
class CInputREdit;
class CMsChatPr;
class CRoomsTab;
class CSendBar;
class QMenu;

// The one view of the main frame. It creates and owns every pane (the hidden chat protocol
// control, the tab strip with the room list, the server pane and one tab per room, the input box,
// the member lists and the send bar), the state that the commands and the control's events
// share, and the chat parts; it lays the panes out, switches panes when the tab changes and shows
// the context menus. Every command of the menus, keys, toolbars and context menus reaches it
// through the command table.
class CGabbexView : public QWidget, public IChatPanes {
    Q_OBJECT
public:
    // Makes the control; null when it cannot be made.
    using ControlFactory = std::function<CMsChatPr*(QObject* parent)>;
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr int kRoomSlots = CViewState::kRoomSlots;
    static constexpr int kFirstRoomTab = CViewState::kFirstRoomTab;
    static constexpr int kInputHeightTall = 85;
    static constexpr int kInputHeightShort = 28;
    static constexpr int kTallBoundary = 195;

    CGabbexView(CChatSettings& settings, CCommandTable& commands, QWidget* parent = nullptr,
                ControlFactory makeControl = {});
    ~CGabbexView() override;

    // How the conversation translates (before Create; without it every translation fails
    // with the error text of a missing binding), and on how many worker threads.
    void SetTranslation(TranslateFunction translate, int workers = 4);

    // The creation steps; false when the view cannot be made (the program then ends).
    bool Create();
    // Runs during Create once the chat parts exist, just before the first Log in.
    void SetBeforeFirstLogIn(std::function<void(CChatParts&)> step) {
        beforeFirstLogIn = std::move(step);
    }

    // The state shared by the commands and the control's events.
    CViewState& State() { return state; }
    const CViewState& State() const { return state; }
    // The chat parts; they exist once Create has made the control.
    CChatParts& Chat() const { return *chat; }

    // The view's size as its last resize left it.
    int ViewWidth() const { return viewWidth; }
    int ViewHeight() const { return viewHeight; }

    // Panes (owned by the view through Qt's parent chain, except the room records' panes).
    CMsChatPr* Control() const override { return control; }
    CRoomsTab* Tabs() const { return tabs; }
    CInputREdit* Input() const override { return input; }
    CHistory* ServerPane() const override { return serverPane; }
    CRoomListCtrl* RoomList() const override { return roomList; }
    int RoomListClickedRow() const override { return roomListClickedRow; }
    QWidget* DialogParent() override { return this; }
    CSendBar* SendBar() const { return sendBar; }
    // The find bar over the current pane (Ctrl+F).
    CFindBar* FindBar() const { return findBar; }
    CChatSettings& Settings() const { return settings; }
    CCommandTable& Commands() const { return commands; }
    CPrompter& Prompter() { return prompter; }

    // The pane that Clear and Save work on: the server pane on tab 1, the room's pane on a
    // room tab, none on tab 0.
    CHistory* SelectedPane() const;

    // Tabs.
    bool NewRoomTab() override;
    void SelectTab(int index) override;
    void SetTabMark(int index, int image) override;
    void SetTabText(int index, const std::string& text) override;
    void RemoveTabLabel(int index) override;
    void Refresh() override { update(); }

    // Lays the panes out for the current size and tab.
    void Layout();
    // Opens one sub-menu of menu 134 at a point on the screen.
    void ShowContextMenu(int position, const QPoint& globalPos);
    // The context menu 134 (its sub-menus by position) and the one opened last.
    QMenu* ContextMenu(int position) const;

    // Opens a page of the maker's web site or of the user guide; tests replace the opener.
    void OpenWebPage(const QString& address);
    void SetUrlOpener(UrlOpener opener) { urlOpener = std::move(opener); }
    // What the opener does unless replaced: pages of the guide in the help window, everything
    // else in the desktop's browser.
    bool OpenUrl(const QUrl& url);
    static QString MakerSite();
    // The help window, once it has been opened.
    QWidget* HelpWindow() const { return helpWindow; }

    // The Preferences sheet, modal; on Apply or OK the panes take the new colours at once.
    void ShowPreferences();
    // Recolours every room's panes, the room list and the input box from the live settings.
    void PushColors();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creation pieces.
    void CreatePanes();
    void CreateRoomListTab();
    void CreateServerTab();
    void CreateFindBar();
    void InstallCommands();
    void InstallPaneCommands();
    void InstallConnectionCommands();
    void InstallRoomCommands();
    void InstallMemberCommands();
    void InstallLanguageCommands();
    void InstallHelpCommands();
    void OnTabChanged(int index);
    void OnTimer();
    // Runs one of Send, Whisper or Action for an Enter key in the input box; true when it did.
    bool HandleInputKey(const QKeyEvent* key);
    // Logs off on the way out when the connection is up.
    void LogOffOnDestroy();
    bool MemberSelected() const;
    bool ConversationPaneHasFocus() const;
    // Opens the help window at a page of the guide or at its search; false when the guide
    // cannot be found (the user is told).
    bool ShowHelp(const QUrl& url);

    CChatSettings& settings;
    CCommandTable& commands;
    ControlFactory makeControl;
    UrlOpener urlOpener;
    std::function<void(CChatParts&)> beforeFirstLogIn;
    TranslateFunction translate;
    int translateWorkers = 4;
    CPrompter prompter;
    CViewState state;
    CMsChatPr* control = nullptr;
    CRoomsTab* tabs = nullptr;
    CInputREdit* input = nullptr;
    CHistory* serverPane = nullptr;
    CRoomListCtrl* roomList = nullptr;
    CSendBar* sendBar = nullptr;
    CFindBar* findBar = nullptr;
    QMenu* contextMenu = nullptr;
    QPointer<QWidget> helpWindow;
    QTimer timer1;
    int viewWidth = 0;
    int viewHeight = 0;
    // The row of the room list clicked last, -1 for none.
    int roomListClickedRow = -1;
    bool created = false;
    // Made last in Create, destroyed first in the destructor.
    std::unique_ptr<CChatParts> chat;
};
