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

// The program links no library that defines this, so its calls come here and go on to the loaded
// library's own (looked up in that library alone). Without the library nothing is reliable.
CLD2::Language
CLD2::ExtDetectLanguageSummaryCheckUTF8(const char* buffer, int buffer_length, bool is_plain_text,
                                        const CLDHints* cld_hints, int flags, Language* language3,
                                        int* percent3, double* normalized_score3,
                                        ResultChunkVector* resultchunkvector, int* text_bytes,
                                        bool* is_reliable, int* valid_prefix_bytes) {
    if (const CCld2Library::DetectCall call = CCld2Library::Detect())
        return call(buffer, buffer_length, is_plain_text, cld_hints, flags, language3, percent3,
                    normalized_score3, resultchunkvector, text_bytes, is_reliable,
                    valid_prefix_bytes);
    for (int i = 0; i < 3; ++i) {
        language3[i] = UNKNOWN_LANGUAGE;
        percent3[i] = 0;
        normalized_score3[i] = 0.0;
    }
    *text_bytes = 0;
    *is_reliable = false;
    *valid_prefix_bytes = 0;
    return UNKNOWN_LANGUAGE;
}
