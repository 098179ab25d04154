/*
 * Implements the file-backed registry store. Every read parses the whole file into a
 * CRegistryTree. Writes go through Modify, which serializes writers with an in-process mutex and a
 * lock file, re-reads under the lock, applies the change and replaces the file by temporary file,
 * rename and folder fsync. Load classifies the file as absent, whole, damaged or unreadable.
 * Modify sets a damaged or unreadable file aside before overwriting it and refuses to write if
 * that fails. Readers take no lock and rely on the rename swapping the file in one step.
 */
#include "RegistryStore.h"

#include "SettingsLog.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writers wait up to 30 s for the lock, polling every 20 ms; the stale time lets QLockFile take
// over a lock file older than 30 s.
constexpr int kLockWaitMs = 30000;
constexpr int kStaleLockMs = 30000;
constexpr int kLockPollMs = 20;

// A function-local static, so the mutex exists on first use and is shared by every store object in
// the process.
QMutex& StoreMutex() {
    static QMutex mutex;
    return mutex;
}

// A rename is durable only once the folder that holds the name is on disk too.
bool SyncFolder(const QString& folder) {
    // The folder is opened read-only only so that its entries can be fsynced; a failure to open or
    // sync counts as not durable.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool SaveDurably(const QString& path, const QByteArray& contents, bool privateFile) {
    QSaveFile file(path);
    // Without the direct-write fallback, a temporary file that cannot be created fails the save
    // instead of the target being written in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner-only permissions are applied before the contents are written.
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write discards the temporary file and leaves the old file untouched.
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    // commit() flushes and fsyncs the temporary file before renaming it over the old one.
    if (!file.commit())
        return false;
    // The result is false when syncing the folder fails, even though the new contents are already
    // in place under the name.
    return SyncFolder(QFileInfo(path).absolutePath());
}

// QLockFile::tryLock backs off to sleeps of seconds; many short writers queue better with short
// polls.
bool AcquireLock(QLockFile& lock) {
    QDeadlineTimer deadline(kLockWaitMs);
    // tryLock(0) returns at once. LockFailedError means another holder has the lock, so only that
    // error is retried; any other error, or the deadline, ends the wait.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(kLockPollMs);
    }
    return true;
}

// Up to one byte more than the largest store, so a file that grew past it since it was sized
// still shows as too large. The buffer starts at the expected size: every operation reads the
// file, and a buffer of the largest size each time costs more than the read.
QByteArray ReadBounded(QFile& file, qint64 expected) {
    constexpr qint64 limit = CRegistryStore::kMaxFileSize + 1;
    // With expected 100 the first read asks for 101 bytes; if the file grew, the loop continues in
    // 64 KiB pieces until limit bytes or end of file.
    QByteArray bytes = file.read(std::min(expected + 1, limit));
    while (bytes.size() < limit && !file.atEnd()) {
        const QByteArray more = file.read(std::min<qint64>(limit - bytes.size(), 64 * 1024));
        // An empty read before the end stops the loop; Load then checks file.error().
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

RegistryStatus PutValue(CRegistryTree& tree, RegistryRoot root, std::string_view subKey,
                        const CRegistryValue& value) {
    // The key is created before the name is checked; on any failure Modify drops the tree, so
    // nothing is written.
    CRegistryTree::Key* key = tree.CreateKey(root, subKey);
    if (!key || value.name.size() > CRegistryTree::kMaxValueNameLength)
        return RegistryInvalidName;
    // Like a registry, a value keeps the spelling of its name from when it was created.
    const auto [it, created] = key->values.try_emplace(CRegistryTree::Fold(value.name), value);
    if (!created) {
        // For example, setting "Width" over an existing "width" stores the new type and data under
        // the name "width".
        const std::string name = it->second.name;
        it->second = value;
        it->second.name = name;
    }
    return RegistrySuccess;
}

} // namespace

CRegistryStore::CRegistryStore() : path(DefaultPath()) {}

CRegistryStore::CRegistryStore(QString filePath) : path(std::move(filePath)) {}

QString CRegistryStore::DefaultPath() {
    // XDG Base Directory: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Brevanto/Parlevox 3.0/registry.ini");
}

CRegistryStore::Snapshot CRegistryStore::Load() const {
    Snapshot snapshot;
    const QFileInfo info(path);
    // A missing file is not an error: the snapshot is Absent, with the roots-only tree of a new
    // CRegistryTree.
    if (!info.exists())
        return snapshot;
    QFile file(path);
    // Anything but a regular file of at most kMaxFileSize, or one that will not open, is
    // Unreadable with no raw bytes.
    if (!info.isFile() || info.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        snapshot.state = Snapshot::Unreadable;
        qCWarning(lcSettings) << "settings store cannot be read:" << path;
        return snapshot;
    }
    snapshot.raw = ReadBounded(file, info.size());
    // The size is checked again after reading because the file may have grown after it was
    // measured.
    if (file.error() != QFileDevice::NoError || snapshot.raw.size() > kMaxFileSize) {
        snapshot.raw.clear();
        snapshot.state = Snapshot::Unreadable;
        qCWarning(lcSettings) << "settings store cannot be read:" << path;
        return snapshot;
    }
    snapshot.tree = CRegistryTree::Parse(snapshot.raw, &snapshot.problems);
    // Parse keeps every line it could read; any problem marks the snapshot Damaged, and only the
    // first problem is logged.
    snapshot.state = snapshot.problems.isEmpty() ? Snapshot::Whole : Snapshot::Damaged;
    if (snapshot.state == Snapshot::Damaged)
        qCWarning(lcSettings) << "settings store is damaged:" << path << snapshot.problems.first();
    return snapshot;
}

bool CRegistryStore::KeepAside(const Snapshot& broken) const {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // When the name is already taken, -2, -3 and so on are appended until a free name is found.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // A damaged file's bytes were read, so they are copied into a new owner-only file and the
    // original stays to be replaced; an unreadable file is renamed aside as it is.
    const bool kept =
        broken.state == Snapshot::Damaged
            ? SaveDurably(aside, broken.raw, true)
            : QFile::rename(path, aside) && SyncFolder(QFileInfo(path).absolutePath());
    if (kept)
        qCWarning(lcSettings) << "damaged settings store kept as" << aside;
    else
        qCWarning(lcSettings) << "damaged settings store could not be kept aside; not writing";
    return kept;
}

bool CRegistryStore::WriteDurably(const QByteArray& contents) const {
    // A file being created is made owner-only; for an existing file no permissions are set here.
    return SaveDurably(path, contents, !QFileInfo::exists(path));
}

RegistryStatus
CRegistryStore::Modify(const std::function<RegistryStatus(CRegistryTree&)>& change) const {
    // The mutex orders writers within the process, and the lock file orders them across processes.
    QMutexLocker inProcess(&StoreMutex());
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return RegistryAccessDenied;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!AcquireLock(lock))
        return RegistryTimeout;
    // Loading under the lock applies the change to the latest version, so no concurrent writer's
    // change is lost.
    Snapshot snapshot = Load();
    const RegistryStatus status = change(snapshot.tree);
    // A failed change returns before anything is written or set aside.
    if (status != RegistrySuccess)
        return status;
    const QByteArray contents = snapshot.tree.Serialize();
    // A result larger than Load would read back is refused.
    if (contents.size() > kMaxFileSize)
        return RegistryWriteFault;
    // Absent and Whole files are replaced directly; the other two must be set aside first, and a
    // failure there blocks the write.
    if (snapshot.state == Snapshot::Damaged || snapshot.state == Snapshot::Unreadable)
        if (!KeepAside(snapshot))
            return RegistryAccessDenied;
    return WriteDurably(contents) ? RegistrySuccess : RegistryWriteFault;
}

RegistryStatus CRegistryStore::QueryValue(RegistryRoot root, std::string_view subKey,
                                          std::string_view name, CRegistryValue& value) const {
    // Reads take no lock; because SaveDurably renames, they see either the old file or the new
    // one.
    const Snapshot snapshot = Load();
    const CRegistryTree::Key* key = snapshot.tree.FindKey(root, subKey);
    if (!key)
        return RegistryNotFound;
    const auto it = key->values.find(CRegistryTree::Fold(name));
    if (it == key->values.end())
        return RegistryNotFound;
    value = it->second;
    return RegistrySuccess;
}

RegistryStatus CRegistryStore::ListKey(RegistryRoot root, std::string_view subKey,
                                       CRegistryListing& listing) const {
    const Snapshot snapshot = Load();
    const CRegistryTree::Key* key = snapshot.tree.FindKey(root, subKey);
    if (!key)
        return RegistryNotFound;
    // The listing is reset only on success and is left as it was on NotFound; sub-keys appear in
    // their stored spelling.
    listing = {};
    for (const auto& [folded, child] : key->subKeys)
        listing.subKeys.push_back(child->name);
    for (const auto& [folded, value] : key->values)
        listing.values.push_back(value);
    return RegistrySuccess;
}

bool CRegistryStore::KeyExists(RegistryRoot root, std::string_view subKey) const {
    return Load().tree.FindKey(root, subKey) != nullptr;
}

RegistryStatus CRegistryStore::CreateKey(RegistryRoot root, std::string_view subKey) const {
    // An empty subKey names the root, which already exists, so only an invalid path fails.
    return Modify([&](CRegistryTree& tree) {
        return tree.CreateKey(root, subKey) ? RegistrySuccess : RegistryInvalidName;
    });
}

RegistryStatus CRegistryStore::SetValue(RegistryRoot root, std::string_view subKey,
                                        const CRegistryValue& value) const {
    return Modify([&](CRegistryTree& tree) { return PutValue(tree, root, subKey, value); });
}

RegistryStatus CRegistryStore::SetValues(RegistryRoot root,
                                         const std::vector<CRegistryEntry>& entries) const {
    return Modify([&](CRegistryTree& tree) {
        // The first failing entry aborts the whole change, so none of the entries is written.
        for (const CRegistryEntry& entry : entries)
            if (const RegistryStatus status = PutValue(tree, root, entry.subKey, entry.value);
                status != RegistrySuccess)
                return status;
        return RegistrySuccess;
    });
}

RegistryStatus CRegistryStore::DeleteValue(RegistryRoot root, std::string_view subKey,
                                           std::string_view name) const {
    return Modify([&](CRegistryTree& tree) {
        CRegistryTree::Key* key = tree.FindKey(root, subKey);
        // A missing key or value gives NotFound, and the file is not rewritten.
        if (!key || key->values.erase(CRegistryTree::Fold(name)) == 0)
            return RegistryNotFound;
        return RegistrySuccess;
    });
}

RegistryStatus CRegistryStore::DeleteKey(RegistryRoot root, std::string_view subKey) const {
    return Modify([&](CRegistryTree& tree) {
        // A root cannot be deleted: an empty path makes tree.DeleteKey return false.
        return tree.DeleteKey(root, subKey) ? RegistrySuccess : RegistryNotFound;
    });
}
