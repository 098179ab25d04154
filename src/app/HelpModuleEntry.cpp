#include "app/HelpModule.h"
#include "app/HelpWindow.h"

#include <type_traits>

// The module's entry point, looked up by name when the module is loaded.
extern "C" __attribute__((visibility("default"))) QWidget*
parlevox_create_help_window(const QString& collectionFile) {
    static_assert(
        std::is_same_v<decltype(&parlevox_create_help_window), CHelpModule::CreateWindowFunction>);
    return new CHelpWindow(collectionFile);
}
