#include "translation/Cld2Library.h"

#include <QtDebug>

#include <dlfcn.h>
#include <malloc.h>

namespace {

// CLD2::ExtDetectLanguageSummaryCheckUTF8 as the library exports it (C++ linkage).
constexpr const char* kDetectSymbol =
    "_ZN4CLD233ExtDetectLanguageSummaryCheckUTF8EPKcibPKNS_8CLDHintsEiPNS_8LanguageEPiPdPSt6vector"
    "INS_11ResultChunkESaISA_EES7_PbS7_";

// Each detection allocates well over 128 KB of working memory, in blocks under that size, and
// frees it again. glibc gives a free top of heap above 128 KB back to the system at once, so on a
// worker thread's heap every call was followed by an madvise and the next call by page faults on
// fresh pages: some 130 us a call where the detection itself takes 5. Keeping up to 1 MB free
// per heap (a few heaps at most) lets the calls reuse it. The mmap threshold is raised with it
// as glibc's own adjustment would have raised it, since setting either bound stops that.
void KeepWorkingMemory() {
    constexpr int kMmapThreshold = 512 * 1024;
    constexpr int kTrimThreshold = 2 * kMmapThreshold;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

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
    else
        KeepWorkingMemory();
    return call;
}

} // namespace

CCld2Library::DetectCall CCld2Library::Detect() {
    // Thread-safe once: detection may run on a worker.
    static const DetectCall call = Load();
    return call;
}
