#pragma once

#include <string>
#include <string_view>

class CRegistryStore;

// The four sound events of the client. They are declared in the store under the current user's
// AppEvents keys, where the user assigns each one a sound; an event without a sound sounds a
// short tone. Every lookup reads the store again, so a new assignment counts at once.
class CSoundEvents {
public:
    enum Event { Says, Whispers, Action, Notice };

    // What one play does: nothing (the event is not declared), a named sound, or the tone.
    struct Play {
        enum Kind { Nothing, Sound, Tone };
        Kind kind = Nothing;
        std::string name;
        bool operator==(const Play&) const = default;
    };

    explicit CSoundEvents(const CRegistryStore& store) : store(store) {}

    // Declares the events in the store unless they are declared already.
    void DeclareSoundEvents();

    // What the store asks for the event now.
    Play Lookup(Event event) const;

    // The key of an event's assigned sound (its default value).
    static std::string CurrentKey(Event event);
    // The name under which an event is declared: "ParlevoxSays", ...
    static std::string_view EventName(Event event);

private:
    const CRegistryStore& store;
};
