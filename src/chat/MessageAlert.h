#pragma once

#include "settings/ChatSounds.h"

#include <QObject>

class CGabbexView;
class CRegistryStore;

// The message alert of the view: while beeps are on, an arriving message plays its sound event
// and leaves the caption flashing until the user reacts.
class CMessageAlert : public QObject {
    Q_OBJECT

public:
    CMessageAlert(CGabbexView& view, const CRegistryStore& store);

    static CMessageAlert* Of(const CGabbexView& view);

    // Plays the event and sets unseenMessages when messageBeeps is on; nothing otherwise.
    void AlertMessage(CChatSounds::Event event);

    CChatSounds& Sounds() { return sounds; }

private:
    CGabbexView& view;
    CChatSounds sounds;
};
