#pragma once

#include "control/MsChatPr.h"
#include "settings/Registry.h"

// What the whole-client suites on real servers share.

// The control for a test's view: quick flood control keeps the test short, and the servers take
// its few lines.
inline CMsChatPr* QuickControl(QObject* owner) {
    CControlOptions options;
    options.floodBurst = 30;
    options.floodIntervalMs = 100;
    return CMsChatPr::Create(owner, options);
}

// The help would open with the first logon dialog of the run; these suites run without it.
inline bool NoHelpAtStart() {
    CRegistryStore store;
    return WriteStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), "DisplayHelp", "false");
}
