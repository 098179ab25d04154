#include "translation/Cld2Library.h"

#include <QtDebug>

#include <dlfcn.h>

namespace {

// CLD2::ExtDetectLanguageSummaryCheckUTF8 as the library exports it (C++ linkage).
constexpr const char* kDetectSymbol =
    "_ZN4CLD233ExtDetectLanguageSummaryCheckUTF8EPKcibPKNS_8CLDHintsEiPNS_8LanguageEPiPdPSt6vector"
    "INS_11ResultChunkESaISA_EES7_PbS7_";

CCld2Library::DetectCall Load() {
    void* handle = dlopen(PARLEVOX_CLD2_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning().noquote() << "Language detection is off:" << dlerror();
        return nullptr;
    }
    auto* call = reinterpret_cast<CCld2Library::DetectCall>(dlsym(handle, kDetectSymbol));
    if (!call)
        qWarning().noquote() << "Language detection is off:" << PARLEVOX_CLD2_SONAME
                             << "has no detection call";
    return call;
}

} // namespace

CCld2Library::DetectCall CCld2Library::Detect() {
    // Thread-safe once: detection may run on a worker.
    static const DetectCall call = Load();
    return call;
}
