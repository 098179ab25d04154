#pragma once

#include "sound/SoundOutput.h"

#include <QString>

#include <memory>

// Finds and loads the audio output module: beside the installed program, or through the
// program's library search path in the build tree. The module stays loaded for the life of the
// process (the audio system keeps threads of its own).
class CSoundModule {
public:
    static constexpr const char* kFileName = "libparlevox-sound.so";

    // A new output, or null with the reason in error.
    static std::unique_ptr<CSoundOutput> CreateOutput(QString& error);
};
