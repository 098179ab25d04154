/*
 * Builds and runs the main view's widgets: the constructor puts in fallbacks for the control
 * factory, the URL opener and translation. Create then makes the panes, the chat control, the two
 * fixed tabs and the commands, and finally the chat parts before it runs Log in. Tab switches all
 * pass through OnTabChanged, which shows and hides panes and then calls Layout to size them for
 * the current tab and height. Key and mouse events from the input box and the room list reach
 * eventFilter. The destructor undoes this in order, stopping the chat parts before the room
 * records they use.
 */
#include "GabbexView.h"

#include "CurrentView.h"
#include "RoomsTab.h"
#include "SendBar.h"

#include "app/ConversationLinks.h"
#include "app/FindBar.h"
#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "display/QtColors.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/ChatSettings.h"
#include "translation/Languages.h"
#include "translation/TranslationClient.h"
#include "translation/rpc/RpcStatus.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QTreeView>

#include <algorithm>
#include <utility>

CGabbexView::CGabbexView(CChatSettings& settings, CCommandTable& commands, QWidget* parent,
                         ControlFactory makeControl)
    : QWidget(parent), settings(settings), commands(commands), makeControl(std::move(makeControl)),
      prompter(this) {
    setObjectName(QStringLiteral("view"));
    // With no factory given, the view makes the real control, parented to itself, so Qt deletes it
    // with the view.
    if (!this->makeControl)
        this->makeControl = [](QObject* owner) { return CMsChatPr::Create(owner); };
    // The default opener goes through OpenUrl; SetUrlOpener replaces it, and an empty replacement
    // makes OpenWebPage do nothing.
    urlOpener = [this](const QUrl& url) { return OpenUrl(url); };
    // Until SetTranslation is called, every translation yields the error text for a missing
    // binding, so the chat parts always get a callable function.
    translate = [](std::int32_t, const std::string&) {
        return TranslationErrorText(rpc::status::invalidBinding);
    };
}

void CGabbexView::SetTranslation(TranslateFunction function, int workers) {
    // Takes effect only before Create, because Create hands translate and translateWorkers to the
    // chat parts.
    translate = std::move(function);
    translateWorkers = workers;
}

CGabbexView::~CGabbexView() {
    // helpWindow is a QPointer, so it is already null if the window went away on its own, and
    // deleting null does nothing.
    delete helpWindow;
    // created becomes true only once Create gets past making the control, so a failed start never
    // tries to log off.
    if (created)
        LogOffOnDestroy();
    timer1.stop();
    // The command table is held by reference and outlives the view; each id is detached so no
    // command reaches this view after it is gone.
    for (int id : commands.Ids())
        commands.Detach(id);
    // The shared current-view pointer is cleared only when it points at this view.
    if (currentView == this)
        currentView = nullptr;
    // The chat parts stop before the rooms they work on; the room records destroy their panes
    // before the tab strip and the view go.
    chat.reset();
    state.RemoveAllRooms();
}

bool CGabbexView::Create() {
    // A one-second tick drives OnTimer's caption flash.
    timer1.setInterval(1000);
    connect(&timer1, &QTimer::timeout, this, &CGabbexView::OnTimer);
    timer1.start();
    CreatePanes();

    control = makeControl(this);
    // On failure the user is told and Create returns false; the panes and timer already made are
    // cleaned up by the destructor.
    if (!control) {
        prompter.MessageBox(LoadQString(IDS_NO_CONTROL), MB_OK | MB_ICONSTOP);
        return false;
    }
    control->setObjectName(QStringLiteral("chatControl"));
    control->setProperty("windowId", IDC_CHATCONTROL);

    CreateRoomListTab();
    CreateServerTab();
    // Only now: adding the first tab selects it before its pane exists.
    connect(tabs, &CRoomsTab::SelectionChanged, this, &CGabbexView::OnTabChanged);
    InstallCommands();
    created = true;

    // The chat parts attach their commands and events before the first Log in.
    chat = std::make_unique<CChatParts>(CChatHost{state, *this, commands, prompter, settings},
                                        control, translate, CRegistryStore(), translateWorkers);
    // The hook sees the finished chat parts just before the first Log in, which runs inside
    // Create, so the logon dialog appears during start-up.
    if (beforeFirstLogIn)
        beforeFirstLogIn(*chat);
    commands.Run(ID_LOGIN);
    roomList->show();
    // Layout runs here because earlier resize events came before the panes existed and returned
    // early.
    Layout();
    return true;
}

void CGabbexView::CreatePanes() {
    tabs = new CRoomsTab(this);
    tabs->setObjectName(QStringLiteral("tabs"));

    input = new CInputREdit(settings, this);
    input->setObjectName(QStringLiteral("input"));
    input->setProperty("windowId", IDC_INPUT);
    input->SetBackgroundColor(settings.backgrounds[BackgroundInput].color);
    input->SetTextLimit(CInputREdit::kDefaultTextLimit);
    input->installEventFilter(this);
    connect(input, &CInputREdit::ContextMenuRequested, this, &CGabbexView::ShowContextMenu);

    sendBar = new CSendBar(commands, this);

    // The context menu's sub-menus are found later by their position in this menu (see
    // ContextMenu).
    contextMenu = commands.BuildMenu(ContextMenuResource(), this);
    CreateFindBar();
}

void CGabbexView::CreateFindBar() {
    findBar = new CFindBar(this);
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    // The find bar opens on whatever pane is selected when the key is pressed, which is null on
    // tab 0.
    connect(find, &QShortcut::activated, this, [this] { findBar->Open(SelectedPane()); });
    // FindNext and FindPrevious are wired straight to the find bar's own steps.
    for (const auto& [keys, step] :
         {std::pair{QKeySequence::FindNext, &CFindBar::FindNext},
          std::pair{QKeySequence::FindPrevious, &CFindBar::FindPrevious}}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, findBar, step);
    }
}

void CGabbexView::CreateRoomListTab() {
    // Tab 0 is the room list with tab image 5; tab 1 is the server pane with image 0; room tabs
    // start at 2.
    tabs->InsertTab(0, LoadString(IDS_TAB_ROOMS), 5);
    roomList = new CRoomListCtrl(tabs);
    roomList->setObjectName(QStringLiteral("roomList"));
    roomList->setProperty("windowId", IDC_ROOMLIST);
    QPalette palette = roomList->palette();
    palette.setColor(QPalette::Text, ToQColor(settings.textStyles[StyleRoomList].color));
    palette.setColor(QPalette::Base, ToQColor(settings.backgrounds[BackgroundRoomList].color));
    roomList->setPalette(palette);
    // The filter sits on the viewport because that widget receives the mouse presses on the rows.
    roomList->Tree()->viewport()->installEventFilter(this);
}

void CGabbexView::CreateServerTab() {
    tabs->InsertTab(1, LoadString(IDS_TAB_SERVER), 0);
    serverPane = new CHistory(settings, tabs);
    serverPane->setObjectName(QStringLiteral("serverPane"));
    serverPane->setProperty("windowId", IDC_HISTORY);
    serverPane->SetBackgroundColor(settings.backgrounds[BackgroundHistory].color);
    serverPane->hide();
    connect(serverPane, &CHistory::ContextMenuRequested, this, &CGabbexView::ShowContextMenu);
    connect(
        serverPane, &CHistory::LinkActivated, this,
        [this](const QUrl& url) { CConversationLinks::Open(*this, url); },
        // Out of the pane's mouse handler: following a link may open a dialog.
        Qt::QueuedConnection);
}

CHistory* CGabbexView::SelectedPane() const {
    // Tab 1 gives the server pane, a room tab gives that room's history, and otherwise the result
    // is null.
    if (state.CurrentTab() == 1)
        return serverPane;
    const CChatRoom* room = state.CurrentRoom();
    return room ? room->history : nullptr;
}

bool CGabbexView::NewRoomTab() {
    // Slots 0 and 1 hold no room, so 48 rooms fill the array.
    if (state.IsFull()) {
        prompter.MessageBox(
            QStringLiteral("You are already in 48 rooms, the most Parlevox can show.\n"
                           "Leave a room before you enter another one."),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // New rooms go right after the last tab: with rooms on tabs 2 and 3, the new one is inserted
    // at 4.
    const int index = state.LastTab() + 1;
    tabs->InsertTab(index, LoadString(IDS_TAB_CHATROOM), 0);
    // The panes are parented to the tab strip, and the record is owned by the state from AddRoom
    // on.
    auto room = std::make_unique<CChatRoom>(settings, tabs, this);
    room->roomCollection = control->RoomCollection();
    room->history->SetBackgroundColor(settings.backgrounds[BackgroundHistory].color);
    connect(room->history, &CHistory::ContextMenuRequested, this, &CGabbexView::ShowContextMenu);
    connect(
        room->history, &CHistory::LinkActivated, this,
        [this](const QUrl& url) { CConversationLinks::Open(*this, url); },
        // Out of the pane's mouse handler: following a link may open a dialog.
        Qt::QueuedConnection);
    connect(room->memberList, &CMemberListCtrl::ContextMenuRequested, this,
            &CGabbexView::ShowContextMenu);
    // The member list stays hidden until SelectTab shows it for the new current room.
    room->memberList->hide();
    state.AddRoom(std::move(room));
    SelectTab(index);
    return true;
}

void CGabbexView::SelectTab(int index) {
    // An out-of-range index does nothing.
    if (index < 0 || index >= tabs->Count())
        return;
    {
        // The signal is blocked so OnTabChanged runs exactly once, through the direct call below.
        const QSignalBlocker blocker(tabs);
        tabs->SetCurrentIndex(index);
    }
    OnTabChanged(index);
}

void CGabbexView::SetTabMark(int index, int image) {
    tabs->SetTabImage(index, image);
}

void CGabbexView::SetTabText(int index, const std::string& text) {
    tabs->SetTabText(index, text);
}

void CGabbexView::RemoveTabLabel(int index) {
    // Blocked so that removing a tab does not run OnTabChanged with a shifted index; the caller
    // selects the next tab itself.
    const QSignalBlocker blocker(tabs);
    tabs->RemoveTab(index);
}

void CGabbexView::OnTabChanged(int index) {
    // Any tab change clears the unseen-message flag, which stops OnTimer's flash.
    state.SetUnseenMessages(false);
    // The previous tab is read before Select overwrites it, so the old room's panes can still be
    // hidden.
    const int previous = state.CurrentTab();
    state.Select(index);
    roomList->hide();
    serverPane->hide();
    if (previous != index) {
        // RoomAt has no room for tabs 0 and 1; for those, only the fixed panes hidden above apply.
        if (CChatRoom* old = state.RoomAt(previous)) {
            old->history->hide();
            old->memberList->hide();
        }
    }
    if (index == 0) {
        roomList->show();
    } else if (index == 1) {
        serverPane->show();
        // Image 0 clears the tab's mark once the tab has been looked at.
        SetTabMark(1, 0);
    } else if (CChatRoom* room = state.CurrentRoom()) {
        room->history->show();
        room->memberList->show();
        room->memberList->raise();
        SetTabMark(index, 0);
    }
    Layout();
    update();
}

void CGabbexView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    viewWidth = width();
    viewHeight = height();
    Layout();
}

void CGabbexView::Layout() {
    // Resize events can come before CreatePanes; until then there is nothing to place.
    if (!tabs || !input || !sendBar)
        return;
    const int w = width();
    const int h = height();
    // For example, a height of 300 gets the 85-pixel input and a height of 150 gets the 28-pixel
    // one.
    const int inputHeight = h >= kTallBoundary ? kInputHeightTall : kInputHeightShort;
    CChatRoom* room = state.CurrentRoom();
    const int currentTab = state.CurrentTab();
    // Only room tabs have a member list, so on tabs 0 and 1 the input and panes span the full
    // width.
    const int memberWidth = room ? room->memberList->width() : 0;
    if (room)
        room->memberList->setGeometry(w - memberWidth, 27, memberWidth, std::max(0, h - 53));
    tabs->setGeometry(0, 0, w, std::max(0, h - inputHeight));
    // The send preview, while it shows, takes a line at the foot of the input box.
    auto* preview = findChild<QWidget*>(QStringLiteral("sendPreview"), Qt::FindDirectChildrenOnly);
    const int previewHeight = preview && !preview->isHidden() ? preview->minimumHeight() : 0;
    // The input shrinks by the preview's height so the two share the input's strip without
    // overlap.
    input->setGeometry(0, h - inputHeight, std::max(0, w - memberWidth),
                       inputHeight - previewHeight);
    if (previewHeight > 0)
        preview->setGeometry(0, h - previewHeight, std::max(0, w - memberWidth), previewHeight);
    QWidget* pane = currentTab == 0   ? static_cast<QWidget*>(roomList)
                    : currentTab == 1 ? static_cast<QWidget*>(serverPane)
                    : room            ? static_cast<QWidget*>(room->history)
                                      : nullptr;
    if (pane)
        pane->setGeometry(0, CRoomsTab::kTabRowHeight, std::max(0, w - memberWidth),
                          std::max(0, h - inputHeight - 25));
    // Outside room tabs the send bar has no width.
    sendBar->setGeometry(w - memberWidth, h - 29, memberWidth, 29);
    // The send bar is hidden whenever it has no width, rather than shown empty.
    sendBar->setVisible(memberWidth > 0);
    if (room)
        room->memberList->raise();
    if (findBar)
        findBar->Follow(SelectedPane());
}

QMenu* CGabbexView::ContextMenu(int position) const {
    const QList<QAction*> actions = contextMenu->actions();
    // Positions outside the menu give null, and ShowContextMenu then shows nothing.
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

void CGabbexView::ShowContextMenu(int position, const QPoint& globalPos) {
    QMenu* menu = ContextMenu(position);
    if (!menu)
        return;
    // Items are preset per pane before the menu opens: Paste is enabled only for the input box,
    // and a history pane gets only Copy.
    if (position == POPUP_INPUT) {
        commands.Action(ID_EDIT_PASTE)->setEnabled(true);
    } else if (position == POPUP_ROOMHISTORY) {
        commands.Action(ID_EDIT_PASTE)->setEnabled(false);
        commands.Action(ID_EDIT_COPY)->setEnabled(true);
        commands.Action(ID_EDIT_CUT)->setEnabled(false);
    }
    // The menu's aboutToShow runs the update rules, which decide the final state of each item.
    menu->popup(globalPos);
}

bool CGabbexView::HandleInputKey(const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The keypad flag is dropped and the key is read as Return, so Ctrl with keypad Enter matches
    // the same accelerator as Ctrl+Return.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key_Return));
    // Only accelerators meant for the input box are checked, and the first whose portable key text
    // equals the pressed combination runs.
    for (const AcceleratorResource& accel : AcceleratorResourceTable()) {
        if (!accel.inputBoxOnly)
            continue;
        const QString keys = QString::fromUtf8(accel.keys.data(), qsizetype(accel.keys.size()));
        if (QKeySequence(keys, QKeySequence::PortableText) == pressed) {
            commands.Run(accel.id);
            return true;
        }
    }
    return false;
}

bool CGabbexView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the input box never sees it.
    if (watched == input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleInputKey(key))
            return true;
        // Tab completes a nickname; with no word before the caret it stays a tab character.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && chat &&
            chat->Completion().Complete())
            return true;
        // Undo has no handler: its keys do nothing.
        if (key->matches(QKeySequence::Undo) ||
            (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::AltModifier))
            return true;
    }
    // Left clicks record the row, or −1 over empty space; right clicks focus the list and open its
    // menu. Neither press is consumed, so the tree still handles it.
    if (roomList && watched == roomList->Tree()->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = roomList->Tree()->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton) {
            roomListClickedRow = index.isValid() ? index.row() : -1;
        } else if (mouse->button() == Qt::RightButton) {
            roomList->setFocus(Qt::MouseFocusReason);
            ShowContextMenu(POPUP_ROOMLIST, mouse->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CGabbexView::OnTimer() {
    // The message alert: the caption flashes once a tick while unseen messages wait.
    if (state.UnseenMessages() && window())
        QApplication::alert(window(), 500);
}

void CGabbexView::LogOffOnDestroy() {
    // Logout is invoked only when the connection state is at or past Connected.
    if (state.Connection() >= ConnectionState::Connected)
        commands.Invoke(ID_LOGOUT);
}

bool CGabbexView::MemberSelected() const {
    const CChatRoom* room = state.CurrentRoom();
    // True only when there is a current room and its member list has a non-empty selected name.
    return room && !room->memberList->SelectedMember().empty();
}

bool CGabbexView::ConversationPaneHasFocus() const {
    // Any history pane with focus counts, not only the one on the current tab.
    return qobject_cast<CHistory*>(QApplication::focusWidget()) != nullptr;
}

void CGabbexView::OpenWebPage(const QString& address) {
    // Failures are not reported: the browser or the desktop says what went wrong.
    if (urlOpener)
        urlOpener(QUrl(address));
}
