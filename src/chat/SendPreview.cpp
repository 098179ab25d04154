/*
 * Shows a label beside the input pane with the outgoing translation of the typed text, when
 * enabled and the current room's input and room languages differ. Each text change bumps
 * generation, calls Follow to show or hide the line, and restarts a single-shot pause timer. Its
 * timeout runs MakePreview, which posts the translation to the label's own one-worker queue. The
 * result is shown only if generation is unchanged and the label is still visible. The on/off
 * choice is read from and written to the store.
 */
#include "chat/SendPreview.h"

#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/SendReceive.h"
#include "chat/ViewState.h"
#include "chattypes/ChatModes.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "settings/Registry.h"
#include "translation/Languages.h"
#include "translation/LineTranslation.h"

#include <QCoreApplication>
#include <QResizeEvent>

CSendPreview::CSendPreview(const CChatHost& host, const CSendReceive& conversation,
                           CRegistryStore store)
    : QLabel(host.panes.Input() ? host.panes.Input()->parentWidget() : nullptr), host(host),
      conversation(conversation), store(std::move(store)) {
    setObjectName(QStringLiteral("sendPreview"));
    setTextFormat(Qt::PlainText);
    setIndent(4);
    // Tall enough for one line of the label's font plus 4 pixels.
    setFixedHeight(fontMetrics().height() + 4);
    setStyleSheet(QStringLiteral("color: palette(dark); font-style: italic;"));
    hide();
    std::string stored;
    // A failed read, or any stored value other than "true", leaves the preview off.
    enabled = ReadStringValue(this->store, RegistryRoot::CurrentUser, ApplicationKey(),
                              kSettingName, stored) &&
              stored == "true";
    pause.setSingleShot(true);
    pause.setInterval(kPauseMs);
    connect(&pause, &QTimer::timeout, this, &CSendPreview::MakePreview);
    if (CInputREdit* input = host.panes.Input())
        connect(input, &QTextEdit::textChanged, this, &CSendPreview::TextChanged);
    InstallCommand();
}

void CSendPreview::InstallCommand() {
    host.commands.SetHandler(ID_TRANSLATION_PREVIEW, [this] { SetEnabled(!enabled); });
    host.commands.SetUpdateRule(ID_TRANSLATION_PREVIEW, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(enabled);
        // The idle pass also brings the line in step with the current tab and its languages.
        Follow();
    });
}

void CSendPreview::SetEnabled(bool on) {
    enabled = on;
    WriteStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(), kSettingName,
                     on ? "true" : "false");
    Follow();
    if (on)
        TextChanged();
}

bool CSendPreview::Wanted(const CChatRoom* room) const {
    // Typed in one language for a room that reads another; Detect rooms get the text as typed.
    return enabled && room && room->inputLanguage > 0 && room->roomLanguage > 0 &&
           room->roomLanguage != LanguageDetect && room->inputLanguage != room->roomLanguage;
}

void CSendPreview::Follow() {
    const bool wanted = Wanted(host.state.CurrentRoom());
    // When the visibility already matches, nothing is laid out again, which keeps the idle pass
    // cheap.
    if (wanted == !isHidden())
        return;
    setVisible(wanted);
    if (!wanted) {
        // Hiding bumps generation, so a translation still on the worker is dropped when it
        // arrives.
        ++generation;
        Show({});
    }
    Relayout();
}

void CSendPreview::Relayout() {
    // The view lays its panes out again on a resize; the preview takes a line off the input box.
    if (QWidget* view = parentWidget()) {
        // A resize event with an unchanged size makes the view lay out its panes again around the
        // shown or hidden line.
        QResizeEvent event(view->size(), view->size());
        QCoreApplication::sendEvent(view, &event);
    }
}

void CSendPreview::TextChanged() {
    ++generation;
    Follow();
    if (isHidden())
        return;
    const CInputREdit* input = host.panes.Input();
    // An empty input stops a pending pause and clears the text, so no preview of an empty line is
    // made.
    if (!input || input->document()->isEmpty()) {
        pause.stop();
        Show({});
        return;
    }
    // Restarted on every change, so the preview is made only once typing has paused for kPauseMs.
    pause.start();
}

void CSendPreview::MakePreview() {
    const CChatRoom* room = host.state.CurrentRoom();
    const CInputREdit* input = host.panes.Input();
    if (!Wanted(room) || !input)
        return;
    const std::string typed = input->Text();
    const CRoomLanguages languages = CRoomLanguages::Of(*room);
    // The generation when the preview was asked for. Any keystroke before the result arrives makes
    // it stale.
    const std::uint64_t asked = generation;
    auto sent = std::make_shared<std::string>();
    queue.Post(
        this,
        [sent, languages, typed, translate = conversation.SharedTranslate(),
         detect = conversation.SharedDetect()] {
            *sent =
                CLineTranslation::Outgoing(languages, MessageType::Say, typed, *translate, *detect)
                    .sentText;
        },
        [this, sent, asked] {
            if (asked != generation || isHidden())
                return;
            // An error status is shown trimmed behind "No preview" instead of as the room's
            // reading.
            if (CLineTranslation::ErrorStatus(*sent))
                Show(QStringLiteral("No preview: %1").arg(QString::fromStdString(*sent).trimmed()));
            else
                Show(QStringLiteral("The room reads: %1").arg(QString::fromStdString(*sent)));
        });
}

void CSendPreview::Show(const QString& text) {
    // The text is elided to the width less 8 pixels, never below 0. The full text stays available
    // in the tooltip.
    setText(fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, width() - 8)));
    setToolTip(text);
}
