// A stand-in for the client at exit, writing its settings to the real store again and again:
// the store-safety test kills it at random moments. Prints "ready" once the first write is on
// disk, then alternates between the two settings the test knows until it is killed.
#include "StoreKillSettings.h"

#include "settings/StoredSettings.h"

#include <cstdio>

int main() {
    CChatSettings settings[2];
    storekill::Fill(settings[0], 0);
    storekill::Fill(settings[1], 1);
    if (!StoreSettings(settings[0]))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (unsigned round = 1;; ++round)
        StoreSettings(settings[round % 2]);
}
