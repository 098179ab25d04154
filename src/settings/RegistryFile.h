#pragma once

#include "settings/RegistryStore.h"
#include "settings/RegistryValue.h"

#include <QByteArray>

#include <string>
#include <utility>

// The memory file that carries "AppSettings" between the store and the settings stream. It is
// bound to the application key for one load or one store; while its status is non-zero every
// operation does nothing.
class CRegistryFile {
public:
    // Values up to this size are read whole; larger ones count as missing.
    static constexpr qsizetype kMaxValueSize = 1024 * 1024;
    static constexpr const char* kValueName = "AppSettings";

    explicit CRegistryFile(const CRegistryStore& store);

    // Replaces the contents with the stored value; false (and a non-zero status) when the value
    // is missing, too large or cannot be read.
    bool ReadValue();
    // Writes the whole contents as the binary value, creating the key when needed.
    bool WriteValue();

    long Status() const { return status; }
    const QByteArray& Contents() const { return contents; }
    void SetContents(QByteArray bytes) { contents = std::move(bytes); }

private:
    const CRegistryStore& store;
    std::string key;
    QByteArray contents;
    long status = RegistrySuccess;
};
