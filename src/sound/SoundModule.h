#pragma once

#include "sound/SoundOutput.h"

#include <QString>

#include <memory>

// Loads the audio output module (a private module, see CPrivateModule) on the first play; it
// stays loaded for the life of the process (the audio system keeps threads of its own).
class CSoundModule {
public:
    static constexpr const char* kFileName = "libparlevox-sound.so";

    // A new output, or null with the reason in error.
    static std::unique_ptr<CSoundOutput> CreateOutput(QString& error);
};
