#include "chat/Logon.h"

#include "app/CommandTable.h"
#include "app/GabbexView.h"
#include "chat/ChatLog.h"
#include "chat/LogonDlg.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/StoredSettings.h"
#include "settings/TextFormatData.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <cstdlib>

namespace {

constexpr int IDS_CONNECTION_ERROR = 23004;
constexpr int IDS_SERVER_TEXT_HEADER = 22000;
constexpr int IDS_ROOM_LIST_HINT = 32773;
constexpr int kLastServerTextKind = 4;

void ClearRoomList(QTreeWidget* list) {
    if (!list)
        return;
    list->clear();
    list->setColumnCount(0);
}

void AddRoomColumn(QTreeWidget* list, const QString& header, int width) {
    if (!list)
        return;
    const int column = list->columnCount();
    list->setColumnCount(column + 1);
    QTreeWidgetItem* headerItem = list->headerItem();
    headerItem->setText(column, header);
    list->setColumnWidth(column, width);
}

} // namespace

CLogon::CLogon(CGabbexView& view, const CRegistryStore& store)
    : QObject(&view), view(view), store(store) {
    setObjectName(QStringLiteral("logon"));
    exitProcess = [this](int code) {
        // Under a scripted prompter (tests) the process must live on to report.
        if (this->view.Prompter().IsScripted()) {
            qCWarning(lcChat) << "Exit from the logon dialog while prompts are scripted";
            return;
        }
        std::exit(code);
    };
    CCommandTable& commands = view.Commands();
    commands.SetHandler(ID_LOGIN, [this] { LogInCommand(); });
    commands.SetHandler(ID_LOGOUT, [this] { LogOutCommand(); });
    if (CMsChatPr* control = view.Control()) {
        // The view mirrors the state first; these run after it.
        connect(control, &CMsChatPr::ConnectionStateChanged, this, &CLogon::ConnectionStateChanged);
        connect(control, &CMsChatPr::ConnectionError, this,
                [this](std::int32_t code, const std::string& description, const CVariant&) {
                    ConnectionError(code, description);
                });
        connect(control, &CMsChatPr::ServerTextReceived, this, &CLogon::ServerTextReceived);
    }
}

CLogon* CLogon::Of(const CGabbexView& view) {
    return view.findChild<CLogon*>(QString(), Qt::FindDirectChildrenOnly);
}

void CLogon::LogInCommand() {
    CLogonDlg dialog(store, view.Prompter(), &view);
    dialog.SetShowHelpContents([this] { view.Commands().Run(ID_HELP_CONTENTS); });
    dialog.LoadEntries();
    if (view.Prompter().DoModal(dialog) != QDialog::Accepted) {
        StoreSettings(view.Settings(), store);
        exitProcess(0);
        return;
    }
    view.listRoomsAtLogon = dialog.listRooms;
    view.ownNickname = dialog.nickname;
    CMsChatPr* control = view.Control();
    if (!control)
        return;
    try {
        control->ConnectAndLogOn(
            dialog.ServerText(), dialog.nickname, CVariant::String(dialog.userName),
            CVariant::String(dialog.realName), CVariant::String(dialog.password), CVariant());
    } catch (const CDispatchException& error) {
        ConnectionError(error.code(), error.description());
    }
}

void CLogon::LogOutCommand() {
    if (CHistory* pane = view.ServerPane())
        pane->AppendStyled(StyleQuit, "\n");
    if (CMsChatPr* control = view.Control()) {
        try {
            if (view.connectionState == 1 || view.connectionState == 3)
                control->CancelLogOn();
            else
                control->Disconnect();
        } catch (const CDispatchException& error) {
            ConnectionError(error.code(), error.description());
        }
    }
    ClearRoomList(view.RoomList());
}

void CLogon::ConnectionStateChanged(ConnectionState newState) {
    if (newState != ConnectionState::LoggedOn)
        return;
    if (view.listRoomsAtLogon)
        view.Commands().Run(ID_LIST_ROOMS);
    else
        AddRoomColumn(view.RoomList(), LoadQString(IDS_ROOM_LIST_HINT), kHintColumnWidth);
}

void CLogon::ConnectionError(std::int32_t code, const std::string& description) {
    const QString text = QString::asprintf(LoadString(IDS_CONNECTION_ERROR).c_str(), unsigned(code),
                                           description.c_str());
    view.Prompter().MessageBox(text);
}

void CLogon::ServerTextReceived(std::int32_t kind, const std::string& text) {
    CHistory* pane = view.ServerPane();
    if (!pane)
        return;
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
    if (protocol < -1 || protocol > 1 || state < 0 || state > 5)
        return QString();
    return LoadQString(IDS_PROTOCOL_PREFIX + protocol) + LoadQString(IDS_CONNECTION_STATE + state);
}
