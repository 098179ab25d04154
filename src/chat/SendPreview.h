#pragma once

#include "chat/ChatHost.h"
#include "settings/RegistryStore.h"
#include "translation/TranslationFlow.h"
#include "translation/TranslationQueue.h"

#include <QLabel>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class CChatRoom;
class CSendReceive;

// The send preview: while the user types in a room whose input language differs from its room
// language, a line under the input box shows what the room will read, once typing pauses. The
// translation runs on a worker of its own, so it never holds a room's lines or a send; a result
// that is out of date by the time it comes is dropped. Enter sends the typed text as always,
// never the preview. The View menu's Translation Preview turns it on and off; it is off until
// the user turns it on, and the choice is kept as the "TranslationPreview" value of the
// application key.
class CSendPreview : public QLabel {
    Q_OBJECT

public:
    // How long typing must pause before the preview is made.
    static constexpr int kPauseMs = 400;
    static constexpr const char* kSettingName = "TranslationPreview";

    // Translates with the conversation's translate and detect functions.
    CSendPreview(const CChatHost& host, const CSendReceive& conversation,
                 CRegistryStore store = CRegistryStore());

    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    // Whether a preview is waiting for its translation.
    bool IsWorking() const { return queue.PendingCount() != 0; }

private:
    void InstallCommand();
    // Shows or hides the line for the current room; cheap, so the idle pass may run it.
    void Follow();
    void TextChanged();
    void MakePreview();
    void Show(const QString& text);
    bool Wanted(const CChatRoom* room) const;
    void Relayout();

    CChatHost host;
    const CSendReceive& conversation;
    CRegistryStore store;
    CTranslationQueue queue{1};
    QTimer pause;
    bool enabled = false;
    // Bumped by every change of the typed text; a preview made for an older one is dropped.
    std::uint64_t generation = 0;
};
