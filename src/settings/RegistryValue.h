#pragma once

#include <QByteArray>

#include <string>

// The two roots of the store. The classes root exists and stays empty unless the user fills it.
enum class RegistryRoot { CurrentUser, ClassesRoot };
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;

// Result codes of store operations; zero is success, the numbers follow the registry's own.
enum RegistryStatus : long {
    RegistrySuccess = 0,
    RegistryNotFound = 2,
    RegistryAccessDenied = 5,
    RegistryWriteFault = 29,
    RegistryInvalidName = 123,
    RegistryMoreData = 234,
    RegistryTimeout = 1460,
};

enum class RegistryValueType { String, Binary };

// One named value of a key; an empty name is the key's default value. String data is UTF-8.
struct CRegistryValue {
    std::string name;
    RegistryValueType type = RegistryValueType::String;
    QByteArray data;

    bool operator==(const CRegistryValue&) const = default;
};
