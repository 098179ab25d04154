/*
 * Turns the audio module's one exported entry point into a new output, reporting any failure
 * through error.
 */
#include "sound/SoundModule.h"

#include "sound/PrivateModule.h"

std::unique_ptr<CSoundOutput> CSoundModule::CreateOutput(QString& error) {
    // Opened once, on the first call; a failed open is kept too, so every later call returns the
    // same error without retrying.
    static const CPrivateModule::Opened module = CPrivateModule::Open(kFileName);
    if (!module.handle) {
        error = module.error;
        return nullptr;
    }
    const auto create = reinterpret_cast<ParlevoxCreateSoundOutput>(
        CPrivateModule::Entry(module, kCreateSoundOutputSymbol));
    if (!create) {
        error = QStringLiteral("the audio output module has no entry point");
        return nullptr;
    }
    return std::unique_ptr<CSoundOutput>(create());
}
