/*
 * Implements the file bound to the application key. The constructor checks the key's path once.
 * Each read or write reaches the store only while status is still RegistrySuccess, and the first
 * failure stays in status.
 */
#include "RegistryFile.h"

#include "Registry.h"

CRegistryFile::CRegistryFile(const CRegistryStore& store) : store(store), key(ApplicationKey()) {
    std::vector<std::string> parts;
    // An empty or malformed key path disables the object from the start.
    if (!CRegistryTree::SplitPath(key, parts) || parts.empty())
        status = RegistryInvalidName;
}

bool CRegistryFile::ReadValue() {
    if (status != RegistrySuccess)
        return false;
    CRegistryValue value;
    status = store.QueryValue(HKEY_CURRENT_USER, key, kValueName, value);
    // An oversized value is turned into a failure before its bytes can replace the contents.
    if (status == RegistrySuccess && value.data.size() > kMaxValueSize)
        status = RegistryMoreData;
    if (status != RegistrySuccess)
        return false;
    // The value's type is not checked: a string holding the stored form reads the same.
    contents = std::move(value.data);
    return true;
}

bool CRegistryFile::WriteValue() {
    if (status != RegistrySuccess)
        return false;
    status = store.SetValue(HKEY_CURRENT_USER, key,
                            CRegistryValue{kValueName, RegistryValueType::Binary, contents});
    return status == RegistrySuccess;
}
