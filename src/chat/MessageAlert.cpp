#include "chat/MessageAlert.h"

#include "app/CommandTable.h"
#include "app/GabbexView.h"
#include "resources/ResourceIds.h"

CMessageAlert::CMessageAlert(CGabbexView& view, const CRegistryStore& store)
    : QObject(&view), view(view), sounds(store) {
    setObjectName(QStringLiteral("messageAlert"));
    view.Commands().SetHandler(ID_BEEPS, [this] { ToggleBeeps(); });
    blinkTimer.setInterval(kBlinkMs);
    connect(&blinkTimer, &QTimer::timeout, this, &CMessageAlert::BlinkTick);
    blinkTimer.start();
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

void CMessageAlert::ToggleBeeps() {
    view.messageBeeps = !view.messageBeeps;
    view.unseenMessages = false;
    // The flashing stops at once, not at the next tick.
    RestoreCaption();
}

void CMessageAlert::BlinkTick() {
    if (!view.unseenMessages) {
        RestoreCaption();
        return;
    }
    QWidget* window = view.window();
    if (marked) {
        RestoreCaption();
    } else {
        steadyTitle = window->windowTitle();
        window->setWindowTitle(QString::fromUtf8(kCaptionMark) + steadyTitle);
        marked = true;
    }
}

void CMessageAlert::RestoreCaption() {
    if (!marked)
        return;
    marked = false;
    view.window()->setWindowTitle(steadyTitle);
}
