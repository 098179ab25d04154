/*
 * Plays a message's sound and flashes the main window's caption while messages stay unseen, both
 * only while beeps are on. The flash timer runs for the whole life of the object. Each tick reads
 * the view state, so setting or clearing the unseen flag is enough to start or stop the flashing.
 */
#include "chat/MessageAlert.h"

#include "chat/ChatPanes.h"
#include "chat/CommandTable.h"
#include "chat/ViewState.h"
#include "resources/ResourceIds.h"

CMessageAlert::CMessageAlert(const CChatHost& host, const CRegistryStore& store)
    : host(host), sounds(store) {
    host.commands.SetHandler(ID_BEEPS, [this] { ToggleBeeps(); });
    blinkTimer.setInterval(kBlinkMs);
    connect(&blinkTimer, &QTimer::timeout, this, &CMessageAlert::BlinkTick);
    blinkTimer.start();
}

void CMessageAlert::AlertMessage(CChatSounds::Event event) {
    if (!host.state.MessageBeeps())
        return;
    sounds.PlayEvent(event);
    host.state.SetUnseenMessages(true);
}

void CMessageAlert::ToggleBeeps() {
    host.state.SetMessageBeeps(!host.state.MessageBeeps());
    // Either way the toggle counts as the user reacting, so pending flashing ends.
    host.state.SetUnseenMessages(false);
    // The flashing stops at once, not at the next tick.
    RestoreCaption();
}

void CMessageAlert::BlinkTick() {
    if (!host.state.UnseenMessages()) {
        RestoreCaption();
        return;
    }
    QWidget* window = host.panes.DialogParent()->window();
    // Each tick alternates. The title is saved afresh before each mark, so a caption changed
    // between flashes is kept.
    if (marked) {
        RestoreCaption();
    } else {
        steadyTitle = window->windowTitle();
        window->setWindowTitle(QString::fromUtf8(kCaptionMark) + steadyTitle);
        marked = true;
    }
}

// Does nothing when unmarked, so an unmarked caption's own title is never overwritten.
void CMessageAlert::RestoreCaption() {
    if (!marked)
        return;
    marked = false;
    host.panes.DialogParent()->window()->setWindowTitle(steadyTitle);
}
