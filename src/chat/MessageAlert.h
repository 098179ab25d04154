#pragma once

#include "chat/ChatHost.h"
#include "sound/ChatSounds.h"

#include <QObject>
#include <QString>
#include <QTimer>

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
};
