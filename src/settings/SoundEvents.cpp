#include "settings/SoundEvents.h"

#include "settings/Registry.h"

#include <array>
#include <vector>

namespace {

constexpr std::string_view kAppKey = "AppEvents\\Schemes\\Apps\\Parlevox";
constexpr std::string_view kAppName = "Brevanto Parlevox";

struct EventDeclaration {
    std::string_view name;
    std::string_view label;
};

constexpr std::array<EventDeclaration, 4> kEvents{{
    {"ParlevoxSays", "Says"},
    {"ParlevoxWhispers", "Whispers"},
    {"ParlevoxAction", "Action"},
    {"ParlevoxNotice", "Notice"},
}};

std::string LabelKey(std::string_view name) {
    return "AppEvents\\EventLabels\\" + std::string(name);
}

// The default (unnamed) string value of a key.
CRegistryValue StringValue(std::string_view text) {
    return {std::string(), RegistryValueType::String,
            QByteArray(text.data(), qsizetype(text.size()))};
}

} // namespace

std::string_view CSoundEvents::EventName(Event event) {
    return kEvents[std::size_t(event)].name;
}

std::string CSoundEvents::CurrentKey(Event event) {
    return std::string(kAppKey) + "\\" + std::string(EventName(event)) + "\\.Current";
}

void CSoundEvents::DeclareSoundEvents() {
    std::string text;
    // Declared once: an existing Says assignment means the user's choices stay as they are.
    if (ReadStringValue(store, HKEY_CURRENT_USER, CurrentKey(Says), "", text))
        return;
    // One write for all of them: each durable write costs a disk flush on the way to the first
    // window. A write that fails leaves the events undeclared; playing them then does nothing.
    std::vector<CRegistryEntry> entries{{std::string(kAppKey), StringValue(kAppName)}};
    for (std::size_t i = 0; i < kEvents.size(); ++i) {
        entries.push_back({LabelKey(kEvents[i].name), StringValue(kEvents[i].label)});
        entries.push_back({CurrentKey(Event(i)), StringValue("")});
    }
    store.SetValues(HKEY_CURRENT_USER, entries);
}

CSoundEvents::Play CSoundEvents::Lookup(Event event) const {
    std::string name;
    if (!ReadStringValue(store, HKEY_CURRENT_USER, CurrentKey(event), "", name))
        return {};
    if (name.empty())
        return {Play::Tone, {}};
    return {Play::Sound, name};
}
