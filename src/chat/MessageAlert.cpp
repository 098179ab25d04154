#include "chat/MessageAlert.h"

#include "app/GabbexView.h"

CMessageAlert::CMessageAlert(CGabbexView& view, const CRegistryStore& store)
    : QObject(&view), view(view), sounds(store) {
    setObjectName(QStringLiteral("messageAlert"));
}

CMessageAlert* CMessageAlert::Of(const CGabbexView& view) {
    return view.findChild<CMessageAlert*>(QString(), Qt::FindDirectChildrenOnly);
}

void CMessageAlert::AlertMessage(CChatSounds::Event event) {
    if (!view.messageBeeps)
        return;
    sounds.PlayEvent(event);
    view.unseenMessages = true;
}
