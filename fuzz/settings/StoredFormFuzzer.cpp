// Feeds arbitrary bytes to the stored-form reader, then checks that whatever was read writes
// and reads back to the same settings.
#include "settings/ChatSettings.h"
#include "settings/SettingsReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CChatSettings settings;
    CSettingsReader in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    settings.ReadFrom(in);
    if (in.Position() > size)
        std::abort();

    CChatSettings again;
    CSettingsReader back(settings.StoredForm());
    if (!again.ReadFrom(back))
        std::abort();
    if (!(again == settings))
        std::abort();
    return 0;
}
