/*
 * Connects the ban and nickname commands to modal dialogs whose results go to the chat control. It
 * also keeps the user's own sysop and owner rights up to date from mode changes of their own
 * nickname. A control call that throws a dispatch exception shows the exception's description in a
 * message box. The rights are cleared when a new connection starts.
 */
#include "chat/ServerOperations.h"

#include "chat/BanDlg.h"
#include "chat/ChatPanes.h"
#include "chat/CommandTable.h"
#include "chat/NicknameDlg.h"
#include "chat/Prompter.h"
#include "chat/ViewState.h"
#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace {

// The ban query's item names and operation text are loaded by adding the dialog's property or
// operation to these base ids.
constexpr int IDS_BAN_PROPERTY = 34000;
constexpr int IDS_BAN_PROPERTY_OP = 34100;
constexpr int IDS_BAN_OPERATION = 34199;

} // namespace

CServerOperations::CServerOperations(const CChatHost& host) : host(host) {
    host.commands.SetHandler(ID_SERVER_BAN, [this] { BanCommand(); });
    host.commands.SetHandler(ID_EDIT_NICKNAME, [this] { NicknameCommand(); });
}

void CServerOperations::FillBanQuery(CItemBag& query, std::int32_t property, std::int32_t operation,
                                     const std::string& value) {
    query.SetBagKind("Query");
    query.SetItem(LoadString(IDS_BAN_PROPERTY + property), CVariant::String(value));
    // For example, property 2 with operation 1 loads ids 34002, 34102 and 34200. Any operation
    // outside 1 to 3 adds no operator item, so only the value is sent.
    if (operation >= 1 && operation <= 3)
        query.SetItem(LoadString(IDS_BAN_PROPERTY_OP + property),
                      CVariant::String(LoadString(IDS_BAN_OPERATION + operation)));
}

void CServerOperations::BanCommand() {
    CBanDlg dialog(host.prompter, host.panes.DialogParent());
    // A cancelled dialog sends nothing.
    if (host.prompter.DoModal(dialog) != QDialog::Accepted)
        return;
    CMsChatPr* control = host.panes.Control();
    // Without a control, an accepted dialog sends nothing and its entries are not kept.
    if (!control)
        return;
    try {
        CItemBag query = control->NewItemBag();
        FillBanQuery(query, dialog.property, dialog.operation, dialog.value);
        control->BanUsers(query, dialog.ban, CVariant::String(dialog.reason),
                          CVariant::Long(dialog.minutes));
    } catch (const CDispatchException& error) {
        host.prompter.MessageBox(QString::fromStdString(error.description()),
                                 MB_OK | MB_ICONEXCLAMATION);
    }
}

void CServerOperations::NicknameCommand() {
    CNicknameDlg dialog(host.prompter, host.panes.DialogParent());
    if (host.prompter.DoModal(dialog) != QDialog::Accepted)
        return;
    ChangeNickname(dialog.Nickname());
}

void CServerOperations::ChangeNickname(const std::string& nickname) {
    CMsChatPr* control = host.panes.Control();
    // The user's own nickname changes when the server says so, not here.
    if (nickname.empty() || !control)
        return;
    // A refusal the control throws at once is shown to the user. The nickname on screen stays
    // unchanged.
    try {
        control->ChangeNickname(nickname);
    } catch (const CDispatchException& error) {
        host.prompter.MessageBox(QString::fromStdString(error.description()),
                                 MB_OK | MB_ICONEXCLAMATION);
    }
}

void CServerOperations::UserPropertyChanged(const std::string& nickname,
                                            const std::string& propertyName,
                                            const CVariant& newValue) {
    // Only mode changes of the user's own nickname count: any property whose name contains
    // "Modes".
    if (propertyName.find("Modes") == std::string::npos || nickname != host.state.OwnNickname())
        return;
    const std::int32_t modes = newValue.Deref().ToLong();
    // A right once reported stays for the connection; the server refuses what it no longer
    // allows.
    CViewState::Rights rights = host.state.OwnRights();
    // Bits only ever add rights. A mode value without the sysop or owner bit clears nothing.
    if (modes & MemberMode::Sysop)
        rights.sysop = true;
    if (modes & MemberMode::Owner)
        rights.owner = true;
    host.state.SetOwnRights(rights);
}

void CServerOperations::ConnectionStateChanged(ConnectionState newState) {
    // Starting a connection resets the rights to their defaults, so rights from the previous
    // connection do not carry over.
    if (newState == ConnectionState::Connecting)
        host.state.SetOwnRights({});
}
