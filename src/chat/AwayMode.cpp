#include "chat/AwayMode.h"

#include "app/CommandTable.h"
#include "app/GabbexView.h"
#include "chat/AwayTextDlg.h"
#include "chat/ChatLog.h"
#include "chat/ChatRoom.h"
#include "chat/SendMessages.h"
#include "chat/SendReceive.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"
#include "translation/TranslationFlow.h"

#include <QPointer>

CAwayMode::CAwayMode(CSendReceive& conversation)
    : QObject(&conversation), conversation(conversation), view(conversation.View()) {
    setObjectName(QStringLiteral("awayMode"));
    view.Commands().SetHandler(ID_MEMBER_AWAY, [this] { AwayCommand(); });
}

void CAwayMode::AwayCommand() {
    view.awayMode = !view.awayMode;
    if (!view.awayMode) {
        ComeBack();
        return;
    }
    CAwayTextDlg dialog(&view);
    if (view.Prompter().DoModal(dialog) != QDialog::Accepted) {
        view.awayMode = false;
        return;
    }
    GoAway(dialog.AwayText());
}

void CAwayMode::NotifyRooms(const std::string& text) {
    // Only the rooms open now; the dialog has closed, so the tabs stand still while this runs.
    for (int index = CGabbexView::kFirstRoomTab; index <= view.lastTab; ++index) {
        if (index >= CGabbexView::kRoomSlots)
            break;
        if (CChatRoom* room = view.rooms[std::size_t(index)].get())
            conversation.Sending().SendText(*room, view.ownNickname, kAwayNoticeType, text);
    }
}

void CAwayMode::GoAway(const std::string& text) {
    NotifyRooms(text);
    // After the notices, as the user would see it on the wire, even when they wait for a
    // translation.
    QPointer<CMsChatPr> control = view.Control();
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
    NotifyRooms(std::string());
    QPointer<CMsChatPr> control = view.Control();
    conversation.PostSend([control] {
        try {
            if (control)
                control->SetAway(0, CVariant::String(std::string()));
        } catch (const CDispatchException& error) {
            qCDebug(lcChat) << "coming back:" << error.what();
        }
    });
}
