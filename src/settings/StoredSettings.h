#pragma once

#include "settings/ChatSettings.h"
#include "settings/RegistryStore.h"

// Gives the background items and text styles their display names from the string table.
void NameSettingsItems(CChatSettings& settings);

// Reads "AppSettings" into the settings. A missing or unreadable value leaves them as they are;
// a short one fills what it holds. Nothing is reported; the result tells whether every field
// came from the store.
bool LoadSettings(CChatSettings& settings, const CRegistryStore& store = CRegistryStore());

// Writes the settings as "AppSettings"; true when the value is on disk. Failures are silent.
bool StoreSettings(const CChatSettings& settings, const CRegistryStore& store = CRegistryStore());
