#include "HelpCollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Whether the copy is the same file as the shipped one, as far as size and time tell.
bool SameFile(const QFileInfo& shipped, const QFileInfo& copy) {
    return copy.isFile() && copy.size() == shipped.size() &&
           copy.lastModified() == shipped.lastModified();
}

bool CopyKeepingTime(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile copy(to);
    // The copy is ours to write (the shipped file may be read-only), and it keeps the shipped
    // time so that the next start sees it is current.
    copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner);
    if (!copy.open(QIODevice::ReadWrite))
        return false;
    return copy.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
}

} // namespace

QStringList CHelpCollection::SearchFolders() {
    QStringList folders;
    const QString own = qEnvironmentVariable("PARLEVOX_HELP_DIR");
    if (!own.isEmpty())
        folders << own;
    const QDir bin(QCoreApplication::applicationDirPath());
    folders << QDir::cleanPath(bin.filePath(QStringLiteral("../share/parlevox/help")));
#ifdef PARLEVOX_BUILD_HELP_DIR
    // The build tree, relative to where the program is built.
    folders << QDir::cleanPath(bin.filePath(QStringLiteral(PARLEVOX_BUILD_HELP_DIR)));
#endif
    return folders;
}

QString CHelpCollection::Find() {
    for (const QString& folder : SearchFolders()) {
        const QFileInfo collection(QDir(folder).filePath(QLatin1String(kCollectionFile)));
        const QFileInfo documentation(QDir(folder).filePath(QLatin1String(kDocumentationFile)));
        if (collection.isFile() && documentation.isFile())
            return collection.absoluteFilePath();
    }
    return QString();
}

QString CHelpCollection::Prepare(const QString& shipped, const QString& workFolder) {
    const QDir from = QFileInfo(shipped).absoluteDir();
    QDir to(workFolder);
    if (!to.mkpath(QStringLiteral(".")))
        return QString();
    const QString collection = to.filePath(QLatin1String(kCollectionFile));
    const QString documentation = to.filePath(QLatin1String(kDocumentationFile));
    // The guide itself decides: the engine writes to its copy of the collection as it likes.
    const QFileInfo shippedGuide(from.filePath(QLatin1String(kDocumentationFile)));
    if (QFileInfo(collection).isFile() && SameFile(shippedGuide, QFileInfo(documentation)))
        return collection;
    if (!CopyKeepingTime(shipped, collection) ||
        !CopyKeepingTime(shippedGuide.filePath(), documentation))
        return QString();
    // The search index of the old guide lives beside the collection, named after it.
    QDir(to.filePath(QStringLiteral(".parlevox"))).removeRecursively();
    return collection;
}

QString CHelpCollection::DefaultWorkFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/help");
}
