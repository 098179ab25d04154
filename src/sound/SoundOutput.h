#pragma once

class QString;

// The desktop's audio output as the sound events use it. The part that talks to the audio system
// lives in a module loaded on the first play (CSoundModule), so a client that never sounds
// anything never maps the audio libraries.
class CSoundOutput {
public:
    virtual ~CSoundOutput() = default;

    // Plays an audio file; returns at once, and a file that is playing is cut off.
    virtual void PlayFile(const QString& path) = 0;
    // Plays a sine tone; returns at once.
    virtual void PlayTone(int hz, int ms) = 0;
};

// The one symbol the module exports: a new output, owned by the caller.
extern "C" {
using ParlevoxCreateSoundOutput = CSoundOutput* (*)();
}
inline constexpr const char* kCreateSoundOutputSymbol = "parlevox_create_sound_output";
