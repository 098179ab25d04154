#include "sound/SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <dlfcn.h>
#include <link.h>
#include <vector>

namespace {

// The folders of the program's own run path (the build tree sets one), absolute ones only.
QStringList ProgramRunPath() {
    void* program = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    QStringList folders;
    if (dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
        for (unsigned i = 0; i < info->dls_cnt; ++i) {
            const QString folder = QFile::decodeName(info->dls_serpath[i].dls_name);
            if (QDir::isAbsolutePath(folder))
                folders << folder;
        }
    }
    return folders;
}

// The module by full path: installed, relative to the installed program; in the build tree, in
// a folder of the program's run path. Looked up here because a sanitizer's dlopen searches its
// own run path, not the program's.
QString ModulePath() {
    QStringList candidates;
#ifdef PARLEVOX_SOUND_MODULE_DIR
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral(PARLEVOX_SOUND_MODULE_DIR));
#endif
    candidates << ProgramRunPath();
    for (const QString& dir : candidates) {
        const QString path =
            QDir::cleanPath(dir + QLatin1Char('/') + QLatin1String(CSoundModule::kFileName));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

struct Loaded {
    void* handle = nullptr;
    QString error;
};

Loaded Open() {
    const QString path = ModulePath();
    // By bare name the loader searches the program's own run path (set in the build tree).
    const QByteArray name =
        path.isEmpty() ? QByteArray(CSoundModule::kFileName) : QFile::encodeName(path);
    Loaded loaded;
    loaded.handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded.handle)
        loaded.error = QString::fromLocal8Bit(dlerror());
    return loaded;
}

} // namespace

std::unique_ptr<CSoundOutput> CSoundModule::CreateOutput(QString& error) {
    static const Loaded module = Open();
    if (!module.handle) {
        error = module.error;
        return nullptr;
    }
    const auto create =
        reinterpret_cast<ParlevoxCreateSoundOutput>(dlsym(module.handle, kCreateSoundOutputSymbol));
    if (!create) {
        error = QStringLiteral("the audio output module has no entry point");
        return nullptr;
    }
    return std::unique_ptr<CSoundOutput>(create());
}
