// The view's part of the command table: the enabling rule of every command the view receives,
// and the handlers of the commands that belong to the view itself. The chat code attaches the
// handlers of its own commands with CCommandTable::SetHandler.
#include "GabbexView.h"
#include "HelpAddress.h"
#include "HelpCollection.h"
#include "HelpModule.h"

#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/PreferenceSheet.h"
#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "display/QtColors.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "translation/Languages.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QTreeWidget>

namespace {

// The input-language table must hold exactly one command per language code, because
// InstallLanguageCommands indexes it by code from 0 to kLanguageCount - 1.
static_assert(kInputLanguageCommands.size() == std::size_t(kLanguageCount));

// Page paths of the web commands; the home page has none.
struct WebPage {
    int id;
    const char* path;
};
// Each handler's address is the maker site followed by the page's path; the empty path of the home
// page gives the site itself.
constexpr WebPage kWebPages[] = {
    {ID_WEB_UPDATES, "/parlevox30/check_updates.htm"},
    {ID_WEB_IRC_INFO, "/parlevox30/irc_information.htm"},
    {ID_WEB_FAQ, "/parlevox30/frequently_asked_questions.htm"},
    {ID_WEB_RELEASE_NOTES, "/parlevox30/release_notes.htm"},
    {ID_WEB_HOME, ""},
    {ID_WEB_SUPPORT, "/parlevox30/support.htm"},
};

// Shared update rules for commands whose enabled state never depends on the view's state.
const auto kAlways = [](CCmdUI& ui) { ui.Enable(true); };
const auto kNever = [](CCmdUI& ui) { ui.Enable(false); };

// True in every state except Disconnected and Disconnecting, so connecting and logging on count as
// connected for the rules below.
bool ConnectedOrConnecting(ConnectionState state) {
    return state != ConnectionState::Disconnected && state != ConnectionState::Disconnecting;
}

} // namespace

// Installs update rules and handlers group by group; the send and other chat commands get only
// their rules here, and the chat code attaches their handlers.
void CGabbexView::InstallCommands() {
    InstallPaneCommands();
    InstallConnectionCommands();
    InstallRoomCommands();
    InstallMemberCommands();
    InstallLanguageCommands();
    InstallHelpCommands();
}

void CGabbexView::InstallPaneCommands() {
    commands.SetUpdateRule(ID_FILE_NEW, kAlways);
    // Only tabs numbered 1 and up enable Save; Clear below uses the same test.
    commands.SetUpdateRule(ID_FILE_SAVE,
                           [this](CCmdUI& ui) { ui.Enable(state.CurrentTab() >= 1); });
    commands.SetHandler(ID_FILE_SAVE, [this] {
        if (CHistory* pane = SelectedPane())
            pane->SaveConversation([this] {
                return prompter.GetSaveFileName(QString(), QStringLiteral("*.rtf"),
                                                QStringLiteral("*.rtf"));
            });
    });
    // Cut is always disabled, as are Undo and the pane-switching commands below.
    commands.SetUpdateRule(ID_EDIT_CUT, kNever);
    // The rule follows focus only, while the handler also requires tab 1 or later, so on tab 0
    // Copy can be enabled and still do nothing.
    commands.SetUpdateRule(ID_EDIT_COPY,
                           [this](CCmdUI& ui) { ui.Enable(ConversationPaneHasFocus()); });
    commands.SetHandler(ID_EDIT_COPY, [this] {
        if (state.CurrentTab() >= 1)
            if (CHistory* pane = SelectedPane())
                pane->copy();
    });
    commands.SetUpdateRule(ID_EDIT_PASTE,
                           [this](CCmdUI& ui) { ui.Enable(QApplication::focusWidget() == input); });
    commands.SetHandler(ID_EDIT_PASTE, [this] { input->Paste(); });
    for (int id : {ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE})
        commands.SetUpdateRule(id, kNever);
    commands.SetUpdateRule(ID_EDIT_PREFERENCES, kAlways);
    commands.SetHandler(ID_EDIT_PREFERENCES, [this] { ShowPreferences(); });
    commands.SetUpdateRule(ID_ROOM_CLEAR,
                           [this](CCmdUI& ui) { ui.Enable(state.CurrentTab() >= 1); });
    commands.SetHandler(ID_ROOM_CLEAR, [this] {
        if (CHistory* pane = SelectedPane())
            pane->Clear();
    });
    commands.SetUpdateRule(ID_SCROLL_LOCK, [this](CCmdUI& ui) {
        const CChatRoom* room = state.CurrentRoom();
        ui.Enable(room != nullptr);
        // The check mark follows the current room's scroll lock; with no current room the command
        // is disabled and unchecked.
        ui.SetCheck(room && room->history->ScrollLock());
    });
    commands.SetHandler(ID_SCROLL_LOCK, [this] {
        if (CChatRoom* room = state.CurrentRoom())
            room->history->ToggleScrollLock();
    });
    commands.SetUpdateRule(ID_BEEPS, [this](CCmdUI& ui) {
        ui.Enable(true);
        // Always enabled; only the check mark follows the state, and no handler is attached here.
        ui.SetCheck(state.MessageBeeps());
    });
    // Always enabled; what they do is set by the chat code's handlers.
    for (int id : {ID_SEND, ID_WHISPER, ID_ACTION, ID_THINK})
        commands.SetUpdateRule(id, kAlways);
}

void CGabbexView::InstallConnectionCommands() {
    commands.SetUpdateRule(ID_LOGIN, [this](CCmdUI& ui) {
        // Logging in is possible only when fully disconnected.
        ui.Enable(state.IsConnection(ConnectionState::Disconnected));
    });
    commands.SetUpdateRule(ID_LOGOUT, [this](CCmdUI& ui) {
        // Stays enabled while a reconnect is pending, even when the connection state itself is
        // Disconnected.
        ui.Enable(ConnectedOrConnecting(state.Connection()) || state.ReconnectPending());
        // While connecting or logging on, the same command is labelled as cancelling the login
        // instead of logging out.
        const bool cancels = state.IsConnection(ConnectionState::Connecting) ||
                             state.IsConnection(ConnectionState::LoggingOn);
        ui.SetText(LoadQString(cancels ? IDS_CANCEL_LOGIN : IDS_LOGOUT));
    });
    commands.SetUpdateRule(ID_LIST_ROOMS, [this](CCmdUI& ui) {
        ui.Enable(ConnectedOrConnecting(state.Connection()));
    });
    commands.SetUpdateRule(ID_SERVER_BAN, [this](CCmdUI& ui) {
        const CViewState::Rights rights = state.OwnRights();
        // A server ban needs a live or starting connection and either sysop or owner rights.
        ui.Enable(ConnectedOrConnecting(state.Connection()) && (rights.sysop || rights.owner));
    });
}

void CGabbexView::InstallRoomCommands() {
    commands.SetUpdateRule(ID_ROOM_ENTER, [this](CCmdUI& ui) {
        // Entering a room requires being fully logged on.
        ui.Enable(state.IsConnection(ConnectionState::LoggedOn));
    });
    commands.SetUpdateRule(ID_ROOM_EXIT, [this](CCmdUI& ui) {
        const CChatRoom* room = state.CurrentRoom();
        bool inside = false;
        // Exit is enabled only when logged on, with a current room whose room object exists and
        // reports a nonzero room state; a dispatch error from the control counts as not inside.
        if (state.IsConnection(ConnectionState::LoggedOn) && room && !room->roomObject.IsNull()) {
            try {
                inside = room->roomObject.RoomState() != 0;
            } catch (const CDispatchException&) {
                inside = false;
            }
        }
        ui.Enable(inside);
    });
    commands.SetUpdateRule(ID_ROOM_PROPERTIES, [this](CCmdUI& ui) {
        const CChatRoom* room = state.CurrentRoom();
        ui.Enable(room && room->ownHostRight);
    });
    // Enabled once a room-list row has been clicked; a negative row means none.
    commands.SetUpdateRule(ID_ROOMLIST_ENTER,
                           [this](CCmdUI& ui) { ui.Enable(roomListClickedRow >= 0); });
    commands.SetUpdateRule(ID_VIEW_ROOM_TEXT, [this](CCmdUI& ui) {
        const CChatRoom* room = state.CurrentRoom();
        ui.Enable(room != nullptr);
        ui.SetCheck(room && room->showRoomText);
    });
}

void CGabbexView::InstallMemberCommands() {
    for (int id : {ID_EDIT_NICKNAME, ID_MEMBER_INVITE})
        commands.SetUpdateRule(id, [this](CCmdUI& ui) { ui.Enable(state.IsRoomTab()); });
    commands.SetUpdateRule(ID_MEMBER_AWAY, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(state.AwayMode());
    });
    // True when there is a current room, a member is selected and the user holds the host right
    // there; shared by the moderation rules below.
    const auto hostOverSelection = [this] {
        const CChatRoom* room = state.CurrentRoom();
        return room && MemberSelected() && room->ownHostRight;
    };
    for (int id : {ID_MEMBER_KICK, ID_MEMBER_KICKBAN, ID_MEMBER_HOST, ID_MEMBER_PARTICIPANT})
        commands.SetUpdateRule(id,
                               [hostOverSelection](CCmdUI& ui) { ui.Enable(hostOverSelection()); });
    // CurrentRoom is dereferenced only after hostOverSelection has found it non-null, because &&
    // stops at the first false operand.
    for (int id : {ID_MEMBER_SPEAKER, ID_MEMBER_OBSERVER})
        commands.SetUpdateRule(id, [this, hostOverSelection](CCmdUI& ui) {
            // Voice matters only in a moderated room.
            ui.Enable(hostOverSelection() &&
                      (state.CurrentRoom()->roomModes & RoomMode::Moderated) != 0);
        });
    // Whois, ignore and recognize are always enabled, whatever is selected.
    for (int id : {ID_MEMBER_WHOIS, ID_MEMBER_IGNORE, ID_MEMBER_RECOGNIZE})
        commands.SetUpdateRule(id, kAlways);
}

void CGabbexView::InstallLanguageCommands() {
    // Builds one rule per language command; field chooses which of the room's three language
    // members the check mark compares with code.
    const auto languageRule = [this](int code, std::int32_t CChatRoom::*field,
                                     bool lockedByServer) {
        return [this, code, field, lockedByServer](CCmdUI& ui) {
            const CChatRoom* room = state.CurrentRoom();
            // Only room-language rules pass lockedByServer, which disables them while the server
            // sets the room's language; input and read languages stay selectable.
            ui.Enable(room && !(lockedByServer && room->languageFromServer));
            // For example, with inputLanguage equal to 2, only the input command at index 2 is
            // checked.
            ui.SetCheck(room && room->*field == code);
        };
    };
    // Each language code gets three commands, one from each table, all found at the same index.
    for (int code = 0; code < kLanguageCount; ++code) {
        const std::size_t at = std::size_t(code);
        commands.SetUpdateRule(kInputLanguageCommands[at],
                               languageRule(code, &CChatRoom::inputLanguage, false));
        commands.SetUpdateRule(kReadLanguageCommands[at],
                               languageRule(code, &CChatRoom::readLanguage, false));
        commands.SetUpdateRule(kRoomLanguageCommands[at],
                               languageRule(code, &CChatRoom::roomLanguage, true));
    }
    // The whole whisper-in range, with both ends included, is enabled on room tabs.
    for (int id = ID_WHISPER_IN_FIRST; id <= ID_WHISPER_IN_LAST; ++id)
        commands.SetUpdateRule(id, [this](CCmdUI& ui) { ui.Enable(state.IsRoomTab()); });
}

void CGabbexView::InstallHelpCommands() {
    commands.SetUpdateRule(ID_HELP_CONTENTS, kAlways);
    commands.SetHandler(ID_HELP_CONTENTS, [this] {
        // Contents opens the help's first page through the same path as any other help address.
        OpenWebPage(CHelpAddress::PageUrl(QLatin1String(CHelpAddress::kFirstPage)).toString());
    });
    commands.SetUpdateRule(ID_HELP_SEARCH, kAlways);
    commands.SetHandler(ID_HELP_SEARCH,
                        [this] { OpenWebPage(CHelpAddress::SearchUrl().toString()); });
    // Each address is built once here and captured by value in its handler.
    for (const WebPage& page : kWebPages) {
        commands.SetUpdateRule(page.id, kAlways);
        const QString address = MakerSite() + QString::fromUtf8(page.path);
        commands.SetHandler(page.id, [this, address] { OpenWebPage(address); });
    }
}

QString CGabbexView::MakerSite() {
    return QStringLiteral("https://www.brevanto.example");
}

bool CGabbexView::OpenUrl(const QUrl& url) {
    // Help addresses open in the built-in help window; any other address goes to the desktop's
    // default handler.
    if (CHelpAddress::IsHelpUrl(url))
        return ShowHelp(url);
    return QDesktopServices::openUrl(url);
}

bool CGabbexView::ShowHelp(const QUrl& url) {
    // The help window is created on first use and reused afterwards; a failure leaves it null, so
    // the next request tries again.
    if (!helpWindow) {
        const QString shipped = CHelpCollection::Find();
        // An empty result from Find skips Prepare; either empty result ends in the same message.
        const QString collection =
            shipped.isEmpty()
                ? QString()
                : CHelpCollection::Prepare(shipped, CHelpCollection::DefaultWorkFolder());
        if (collection.isEmpty()) {
            prompter.MessageBox(QStringLiteral("Unable to find the Parlevox help pages."),
                                MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // A window of its own, outside the main window's family, so that it stays usable while
        // a dialog there (the logon dialog at start) is open. It keeps nobody running: closing
        // the main window ends the program, and the view takes the help window with it.
        QString error;
        helpWindow = CHelpModule::CreateWindow(collection, error);
        if (!helpWindow) {
            prompter.MessageBox(
                QStringLiteral("Unable to open the Parlevox help pages: %1.").arg(error),
                MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        helpWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    // Show is called by name through Qt's meta-object system with the address as a QUrl; the
    // call's own result is ignored, so this path always returns true.
    QMetaObject::invokeMethod(helpWindow, "Show", Q_ARG(QUrl, url));
    return true;
}

void CGabbexView::ShowPreferences() {
    // PushColors is handed to the sheet as its callback for applying colours.
    CPreferenceSheet sheet(
        settings, [this] { PushColors(); }, this);
    if (chat)
        sheet.AddHighlightsPage(chat->Highlighter());
    prompter.DoModal(sheet);
    if (chat)
        chat->Logger().SetEnabled(CConversationLogger::StoredSetting(CRegistryStore()));
}

void CGabbexView::PushColors() {
    // Looks up a background colour by its index in the settings' background table.
    const auto background = [this](BackgroundIndex index) {
        return settings.backgrounds[std::size_t(index)].color;
    };
    // Room colours apply only when chat exists; the room list and the input pane are restyled in
    // every case.
    if (chat) {
        CRoomTabs& rooms = chat->RoomTabs();
        rooms.SetHistoryBackground(background(BackgroundHistory));
        rooms.SetMemberListBackground(background(BackgroundMemberList));
        rooms.SetMemberListTextColor(settings.textStyles[StyleMemberList].color);
    }
    QPalette palette = roomList->palette();
    palette.setColor(QPalette::Text, ToQColor(settings.textStyles[StyleRoomList].color));
    palette.setColor(QPalette::Base, ToQColor(background(BackgroundRoomList)));
    roomList->setPalette(palette);
    input->Restyle(background(BackgroundInput));
    // Repaints the view after the child widgets' palettes change.
    update();
}
