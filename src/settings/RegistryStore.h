#pragma once

#include "settings/RegistryTree.h"
#include "settings/RegistryValue.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a key holds: the names of its sub-keys and its values.
struct CRegistryListing {
    std::vector<std::string> subKeys;
    std::vector<CRegistryValue> values;
};

// One value to set under a key, for SetValues.
struct CRegistryEntry {
    std::string subKey;
    CRegistryValue value;
};

// The registry of the client: a hierarchical key-value store kept in one text file.
//
// Every operation reads the file anew, so separate stores, threads and processes always see
// each other's changes. A change is made under a lock file, on a fresh read, and is on disk
// when the call returns (temporary file, fsync, rename, fsync of the folder); readers
// therefore always see one whole version. A file that cannot be read whole gives what could
// be read; before it is replaced, its bytes are kept beside it as "<file>.corrupt-<time>".
// The object holds nothing but the path and may be used from any thread.
class CRegistryStore {
public:
    // The file under $XDG_CONFIG_HOME (default ~/.config), looked up when constructed.
    CRegistryStore();
    explicit CRegistryStore(QString filePath);

    static QString DefaultPath();
    const QString& Path() const { return path; }

    // Largest store file that is read; a larger one counts as unreadable.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    RegistryStatus QueryValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                              CRegistryValue& value) const;
    RegistryStatus ListKey(RegistryRoot root, std::string_view subKey,
                           CRegistryListing& listing) const;
    bool KeyExists(RegistryRoot root, std::string_view subKey) const;

    RegistryStatus CreateKey(RegistryRoot root, std::string_view subKey) const;
    // Creates the key when it is missing; replaces a value of the same name.
    RegistryStatus SetValue(RegistryRoot root, std::string_view subKey,
                            const CRegistryValue& value) const;
    // Sets several values in one change: one durable write, and all of them or none.
    RegistryStatus SetValues(RegistryRoot root, const std::vector<CRegistryEntry>& entries) const;
    RegistryStatus DeleteValue(RegistryRoot root, std::string_view subKey,
                               std::string_view name) const;
    // Removes the key and everything below it.
    RegistryStatus DeleteKey(RegistryRoot root, std::string_view subKey) const;

    // A snapshot of the file as it is now, with the lines that could not be read.
    struct Snapshot {
        enum State { Absent, Whole, Damaged, Unreadable };
        State state = Absent;
        CRegistryTree tree;
        QByteArray raw;
        QStringList problems;
    };
    Snapshot Load() const;

private:
    // Applies a change to a fresh read under the lock and writes the result durably.
    RegistryStatus Modify(const std::function<RegistryStatus(CRegistryTree&)>& change) const;
    bool KeepAside(const Snapshot& broken) const;
    bool WriteDurably(const QByteArray& contents) const;

    QString path;
};
