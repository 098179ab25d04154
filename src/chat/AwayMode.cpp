/*
 * Toggles away mode from its command. Going away asks for a reason in a modal dialog, sends an
 * away notice carrying it to every open room, then sets the control's away state. Coming back
 * sends the notices with empty text and clears that state. The control call is queued with
 * PostSend after the notices and holds the control through a QPointer, so the call is skipped if
 * the control is gone by the time it runs.
 */
#include "chat/AwayMode.h"

#include "chat/AwayTextDlg.h"
#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/Prompter.h"
#include "chat/SendMessages.h"
#include "chat/SendReceive.h"
#include "chat/ViewState.h"
#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"

#include <QPointer>

CAwayMode::CAwayMode(const CChatHost& host, CSendReceive& conversation, CSendMessages& sending)
    : host(host), conversation(conversation), sending(sending) {
    host.commands.SetHandler(ID_MEMBER_AWAY, [this] { AwayCommand(); });
}

void CAwayMode::AwayCommand() {
    // The flag flips before the dialog opens, so a cancelled dialog has to set it back.
    host.state.SetAwayMode(!host.state.AwayMode());
    if (!host.state.AwayMode()) {
        ComeBack();
        return;
    }
    CAwayTextDlg dialog(host.panes.DialogParent());
    if (host.prompter.DoModal(dialog) != QDialog::Accepted) {
        // Cancelling leaves away mode off and sends nothing to the rooms or the control.
        host.state.SetAwayMode(false);
        return;
    }
    GoAway(dialog.AwayText());
}

void CAwayMode::NotifyRooms(const std::string& text) {
    // Only the rooms open now; the dialog has closed, so the tabs stand still while this runs.
    for (CChatRoom* room : host.state.Rooms())
        sending.SendText(*room, host.state.OwnNickname(), MessageType::AwayNotice, text);
}

void CAwayMode::GoAway(const std::string& text) {
    NotifyRooms(text);
    // After the notices, as the user would see it on the wire, even when they wait for a
    // translation.
    QPointer<CMsChatPr> control = host.panes.Control();
    // Dispatch errors from the control are only logged; they do not propagate out of the queued
    // call.
    conversation.PostSend([control, text] {
        try {
            if (control)
                control->SetAway(1, CVariant::String(text));
        } catch (const CDispatchException& error) {
            qCDebug(lcChat) << "going away:" << error.what();
        }
    });
}

void CAwayMode::ComeBack() {
    // Coming back sends the same away notice type with empty text.
    NotifyRooms(std::string());
    QPointer<CMsChatPr> control = host.panes.Control();
    conversation.PostSend([control] {
        try {
            if (control)
                control->SetAway(0, CVariant::String(std::string()));
        } catch (const CDispatchException& error) {
            qCDebug(lcChat) << "coming back:" << error.what();
        }
    });
}
