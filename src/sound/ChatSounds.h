#pragma once

#include "settings/SoundEvents.h"
#include "sound/SoundOutput.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

// Plays the client's sound events through the desktop's audio output: the sound the user
// assigned to an event in the store, or a short tone for an event without one. Every play reads
// the store again, so a new assignment counts at once. The audio output is loaded on the first
// play that needs it.
class CChatSounds : public QObject, public CSoundEvents {
    Q_OBJECT

public:
    static constexpr int kToneHz = 400;
    static constexpr int kToneMs = 200;

    // Declares the events in the store unless they are declared already.
    explicit CChatSounds(const CRegistryStore& store, QObject* parent = nullptr);
    ~CChatSounds() override;

    void PlaySays() { PlayEvent(Says); }
    void PlayWhispers() { PlayEvent(Whispers); }
    void PlayAction() { PlayEvent(Action); }
    void PlayNotice() { PlayEvent(Notice); }
    // Plays the event and answers what it did.
    Play PlayEvent(Event event);

    // Replaces the audio output (tests record what would be heard).
    using Player = std::function<void(const Play&)>;
    void SetPlayer(Player player) { this->player = std::move(player); }

private:
    void Perform(const Play& play);
    void PlaySoundFile(const std::string& name);
    void PlayTone();
    // The loaded output, or null when the module cannot be loaded (said once).
    CSoundOutput* Output();

    Player player;
    std::unique_ptr<CSoundOutput> output;
    bool outputTried = false;
};
