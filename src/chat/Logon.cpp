/*
 * Drives logging on and off through the control. LogInCommand shows the logon dialog, connects,
 * and hands the entry to the reconnector once the call succeeds; LogOutCommand cancels or
 * disconnects depending on the state. Connection events come back in: ConnectionStateChanged
 * adopts the server's nickname and lists rooms or shows a hint, ConnectionError shows a message
 * box, and ServerTextReceived groups server texts under one header per kind. The command handlers
 * capture this, so the object must outlive the command table's use of them.
 */
#include "chat/Logon.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/CommandTable.h"
#include "chat/LogonDlg.h"
#include "chat/Prompter.h"
#include "chat/Reconnector.h"
#include "chat/RoomList.h"
#include "chat/ViewState.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/StoredSettings.h"
#include "settings/TextFormatData.h"

#include <cstdlib>

namespace {

constexpr int IDS_CONNECTION_ERROR = 23004;
constexpr int IDS_SERVER_TEXT_HEADER = 22000;
constexpr int IDS_ROOM_LIST_HINT = 32773;
constexpr int kLastServerTextKind = 4;

} // namespace

CLogon::CLogon(const CChatHost& host, const CRegistryStore& store, CRoomList& roomList,
               CReconnector& reconnector)
    : host(host), store(store), roomList(roomList), reconnector(reconnector) {
    // This is the default exit, which SetExitProcess can replace; it writes this->host because the
    // lambda captures only this.
    exitProcess = [this](int code) {
        // Under a scripted prompter (tests) the process must live on to report.
        if (this->host.prompter.IsScripted()) {
            qCWarning(lcChat) << "Exit from the logon dialog while prompts are scripted";
            return;
        }
        std::exit(code);
    };
    host.commands.SetHandler(ID_LOGIN, [this] { LogInCommand(); });
    host.commands.SetHandler(ID_LOGOUT, [this] { LogOutCommand(); });
}

void CLogon::LogInCommand() {
    // A new log-on replaces a reconnection that is waiting.
    reconnector.Stop();
    CLogonDlg dialog(store, host.prompter, host.panes.DialogParent());
    dialog.SetShowHelpContents([this] { host.commands.Run(ID_HELP_CONTENTS); });
    dialog.LoadEntries();
    // A preset from a start-up link is offered once, then cleared, so the next Log in shows the
    // remembered server again.
    if (!preset.server.empty()) {
        dialog.PresetServer(preset.server, preset.port, preset.tls);
        preset = {};
    }
    // Exit stores the settings and ends the program; under a scripted prompter exitProcess
    // returns, and so does this.
    if (host.prompter.DoModal(dialog) != QDialog::Accepted) {
        StoreSettings(host.settings, store);
        exitProcess(0);
        return;
    }
    // The choices are kept in the state even when no control is there to connect.
    host.state.SetListRoomsAtLogon(dialog.listRooms);
    host.state.SetOwnNickname(dialog.nickname);
    CMsChatPr* control = host.panes.Control();
    if (!control)
        return;
    try {
        control->ConnectAndLogOn(
            dialog.ServerText(), dialog.nickname, CVariant::String(dialog.userName),
            CVariant::String(dialog.realName), CVariant::String(dialog.password),
            CVariant::String(dialog.clientCertificate));
        // Only a connection that the control took without throwing is remembered for reconnecting.
        reconnector.Remember({dialog.ServerText(), dialog.nickname, dialog.userName,
                              dialog.realName, dialog.password, dialog.clientCertificate});
    } catch (const CDispatchException& error) {
        ConnectionError(error.code(), error.description());
    }
}

void CLogon::LogOutCommand() {
    if (CHistory* pane = host.panes.ServerPane())
        pane->AppendStyled(StyleQuit, "\n");
    reconnector.Stop();
    CMsChatPr* control = host.panes.Control();
    // Waiting to reconnect there is no connection left to end.
    if (control && !host.state.IsConnection(ConnectionState::Disconnected)) {
        try {
            // While connecting or logging on, the logon is cancelled; in any other connected state
            // the connection is ended.
            if (host.state.IsConnection(ConnectionState::Connecting) ||
                host.state.IsConnection(ConnectionState::LoggingOn))
                control->CancelLogOn();
            else
                control->Disconnect();
        } catch (const CDispatchException& error) {
            ConnectionError(error.code(), error.description());
        }
    }
    // The room list is cleared even when ending the connection threw.
    roomList.ClearRoomList();
}

void CLogon::ConnectionStateChanged(ConnectionState newState) {
    if (newState != ConnectionState::LoggedOn)
        return;
    // The server may have refused the nickname typed and taken an alternative.
    if (const CMsChatPr* control = host.panes.Control(); control && !control->Nickname().empty())
        host.state.SetOwnNickname(control->Nickname());
    // Back after a drop: the rooms are entered again, and the room list stays as it was.
    if (reconnector.Active())
        return;
    if (host.state.ListRoomsAtLogon())
        host.commands.Run(ID_LIST_ROOMS);
    else
        roomList.AddRoomColumn(LoadQString(IDS_ROOM_LIST_HINT), kHintColumnWidth);
}

void CLogon::ConnectionError(std::int32_t code, const std::string& description) {
    // The string table entry is a printf format that takes the code as unsigned and then the
    // description.
    const QString text = QString::asprintf(LoadString(IDS_CONNECTION_ERROR).c_str(), unsigned(code),
                                           description.c_str());
    host.prompter.MessageBox(text);
}

void CLogon::ServerTextReceived(std::int32_t kind, const std::string& text) {
    CHistory* pane = host.panes.ServerPane();
    if (!pane)
        return;
    // A header is shown only when the kind differs from the previous text's; for example, kinds 1,
    // 1, 2 get headers before the first and third texts. anyServerText makes a first text of kind
    // -1 still count as new against the initial -1.
    if (!anyServerText || kind != lastServerTextKind) {
        anyServerText = true;
        lastServerTextKind = kind;
        // Kinds 0 to 4 have headers; any other kind gets an empty one.
        if (kind >= 0 && kind <= kLastServerTextKind)
            pane->AppendStyled(StyleNotice, LoadString(IDS_SERVER_TEXT_HEADER + kind));
    }
    pane->AppendStyled(StyleNotice, "\t");
    pane->AppendStyled(StyleNotice, text);
    pane->AppendStyled(StyleNotice, "\n");
}

QString CLogon::ConnectionPaneText(std::int32_t state, std::int32_t protocol) {
    // Protocol -1 to 1 and state 0 to 5 index two runs of string table entries; for example,
    // protocol 0 with state 2 joins IDS_PROTOCOL_PREFIX and IDS_CONNECTION_STATE + 2. Anything
    // outside those ranges gives an empty text.
    if (protocol < -1 || protocol > 1 || state < 0 || state > 5)
        return QString();
    return LoadQString(IDS_PROTOCOL_PREFIX + protocol) + LoadQString(IDS_CONNECTION_STATE + state);
}
