/*
 * A modal dialog that holds the IRC page and, for an IRCX server only, the IRCX page as tabs over
 * OK and Cancel buttons. OK goes through accept, which refuses to close while the limit is
 * unusable. After the dialog returns, Changes joins both pages' lists.
 */
#include "chat/RoomPropSheet.h"

#include "chat/LimitEdit.h"
#include "chat/Prompter.h"
#include "chat/RoomPropConnect.h"
#include "chat/RoomPropInfo.h"
#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CRoomPropSheet::CRoomPropSheet(CPrompter& prompter, bool ircx, QWidget* parent)
    : QDialog(parent), prompter(prompter) {
    setObjectName(QStringLiteral("roomPropSheet"));
    setWindowTitle(LoadQString(kCaptionId));
    pages = new QTabWidget(this);
    info = new CRoomPropInfo(pages);
    // The tab caption is taken from the page's own window title.
    pages->addTab(info, info->windowTitle());
    if (ircx) {
        connectPage = new CRoomPropConnect(pages);
        pages->addTab(connectPage, connectPage->windowTitle());
    }
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRoomPropSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRoomPropSheet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CRoomPropSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each time the sheet is shown, it opens on the IRC page with the focus in the topic.
    pages->setCurrentWidget(info);
    info->TopicEdit()->setFocus();
}

RoomPropertyChanges CRoomPropSheet::Changes(std::int32_t roomModesAtOpen) const {
    RoomPropertyChanges changes = info->Changes(roomModesAtOpen);
    if (connectPage) {
        const RoomPropertyChanges more = connectPage->Changes();
        // The IRC page's items come first, then the IRCX page's, which is the send order.
        changes.insert(changes.end(), more.begin(), more.end());
    }
    return changes;
}

void CRoomPropSheet::accept() {
    // With an unusable limit, the dialog shows the message and puts the user on the limit text,
    // and returns without closing.
    if (!info->LimitValid()) {
        pages->setCurrentWidget(info);
        prompter.MessageBox(QString::fromLatin1(kLimitMessage), MB_OK | MB_ICONEXCLAMATION);
        CLimitEdit* limit = info->LimitEdit();
        limit->setFocus();
        limit->selectAll();
        return;
    }
    QDialog::accept();
}
