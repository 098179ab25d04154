#include "sound/output/MediaOutput.h"

// The module's entry point, looked up by name when the module is loaded.
extern "C" __attribute__((visibility("default"))) CSoundOutput* parlevox_create_sound_output() {
    return new CMediaOutput;
}
