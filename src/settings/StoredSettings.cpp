/*
 * Connects the chat settings to one stored value: loading reads it through CRegistryFile and
 * decodes it with CSettingsReader, and storing encodes with CSettingsWriter and writes the bytes
 * back.
 */
#include "StoredSettings.h"

#include "RegistryFile.h"
#include "SettingsReader.h"
#include "SettingsWriter.h"

#include "resources/StringTable.h"

namespace {
constexpr int IDS_FIRST_BACKGROUND = 62100;
constexpr int IDS_FIRST_TEXT_STYLE = 62300;
} // namespace

void NameSettingsItems(CChatSettings& settings) {
    for (int i = 0; i < BackgroundCount; ++i)
        settings.backgrounds[std::size_t(i)].displayName = LoadString(IDS_FIRST_BACKGROUND + i);
    for (int i = 0; i < TextStyleCount; ++i)
        settings.textStyles[std::size_t(i)].displayName = LoadString(IDS_FIRST_TEXT_STYLE + i);
}

bool LoadSettings(CChatSettings& settings, const CRegistryStore& store) {
    CRegistryFile file(store);
    // A missing value returns before decoding, which leaves the settings untouched.
    if (!file.ReadValue())
        return false;
    CSettingsReader in(file.Contents());
    return settings.ReadFrom(in);
}

bool StoreSettings(const CChatSettings& settings, const CRegistryStore& store) {
    CRegistryFile file(store);
    CSettingsWriter out;
    settings.WriteTo(out);
    file.SetContents(out.Bytes());
    return file.WriteValue();
}
