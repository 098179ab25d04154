#pragma once

#include <QString>

// Opens a module of the program's own (the audio output, the help window): found beside the
// installed program in its private library folder, or through the program's run path in the
// build tree. Looked up by full path because a sanitizer's dlopen searches its own run path,
// not the program's. A module stays loaded for the life of the process.
class CPrivateModule {
public:
    struct Opened {
        void* handle = nullptr;
        QString error;
    };

    static Opened Open(const char* fileName);
    // The entry point named symbol; null when the module has none.
    static void* Entry(const Opened& module, const char* symbol);
};
