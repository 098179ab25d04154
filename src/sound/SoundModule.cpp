#include "sound/SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// The installed module, relative to the installed program.
QString InstalledPath() {
#ifdef PARLEVOX_SOUND_MODULE_DIR
    if (QCoreApplication::instance()) {
        const QDir bin(QCoreApplication::applicationDirPath());
        const QString path =
            QDir::cleanPath(bin.filePath(QStringLiteral(PARLEVOX_SOUND_MODULE_DIR "/") +
                                         QLatin1String(CSoundModule::kFileName)));
        if (QFileInfo(path).isFile())
            return path;
    }
#endif
    return {};
}

struct Loaded {
    void* handle = nullptr;
    QString error;
};

Loaded Open() {
    const QString installed = InstalledPath();
    // By bare name the loader searches the program's own run path (set in the build tree).
    const QByteArray name =
        installed.isEmpty() ? QByteArray(CSoundModule::kFileName) : QFile::encodeName(installed);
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
