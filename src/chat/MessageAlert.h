#pragma once

#include "chat/Attention.h"
#include "chat/ChatHost.h"
#include "sound/ChatSounds.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CRegistryStore;

// The message alert of the view: while beeps are on, an arriving message plays its sound event
// and leaves the caption flashing until the user reacts.
class CMessageAlert : public QObject {
    Q_OBJECT

public:
    CMessageAlert(const CChatHost& host, const CRegistryStore& store);

    // Plays the event and sets unseenMessages when messageBeeps is on; nothing otherwise.
    void AlertMessage(CChatSounds::Event event);

    CChatSounds& Sounds() { return sounds; }

    // Where arrivals meant for the user in person go besides the sound and the caption: the
    // desktop's notifications. Called whether beeps are on or off.
    using AttentionSink = std::function<void(const CAttention&)>;
    void SetAttentionSink(AttentionSink sink) { attentionSink = std::move(sink); }
    void AlertAttention(const CAttention& attention) const {
        if (attentionSink)
            attentionSink(attention);
    }

    // One tick of the caption flash: while unseenMessages is set the main window's caption
    // turns marked and back, once a second; otherwise it shows its own title.
    void BlinkTick();
    static constexpr int kBlinkMs = 1000;
    static constexpr const char* kCaptionMark = "* ";

private:
    void RestoreCaption();
    void ToggleBeeps();

    CChatHost host;
    CChatSounds sounds;
    QTimer blinkTimer;
    bool marked = false;
    QString steadyTitle;
    AttentionSink attentionSink;
};
