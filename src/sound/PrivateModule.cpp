#include "sound/PrivateModule.h"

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

// Installed, relative to the installed program; in the build tree, in a folder of the
// program's run path.
QString ModulePath(const char* fileName) {
    QStringList candidates;
#ifdef PARLEVOX_MODULE_DIR
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral(PARLEVOX_MODULE_DIR));
#endif
    candidates << ProgramRunPath();
    for (const QString& dir : candidates) {
        const QString path = QDir::cleanPath(dir + QLatin1Char('/') + QLatin1String(fileName));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace

CPrivateModule::Opened CPrivateModule::Open(const char* fileName) {
    const QString path = ModulePath(fileName);
    // By bare name the loader searches the program's own run path (set in the build tree).
    const QByteArray name = path.isEmpty() ? QByteArray(fileName) : QFile::encodeName(path);
    Opened opened;
    opened.handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!opened.handle)
        opened.error = QString::fromLocal8Bit(dlerror());
    return opened;
}

void* CPrivateModule::Entry(const Opened& module, const char* symbol) {
    return module.handle ? dlsym(module.handle, symbol) : nullptr;
}
