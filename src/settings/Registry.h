#pragma once

#include "settings/RegistryStore.h"
#include "settings/RegistryValue.h"

#include <cstddef>
#include <string>
#include <string_view>

// The longest string value that ReadStringValue returns, in characters; a longer one counts as
// missing.
inline constexpr std::size_t kMaxStringValueLength = 255;

// The key under HKEY_CURRENT_USER that holds the client's own values, from the string table:
// "Software\Brevanto\" followed by the application title.
std::string ApplicationKey();

// Reads a string value. On success text is the value up to its first zero byte; when the key or
// value is missing or longer than kMaxStringValueLength, text is "" and the result false.
bool ReadStringValue(const CRegistryStore& store, RegistryRoot root, std::string_view subKey,
                     std::string_view name, std::string& text);
bool ReadStringValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                     std::string& text);

// Creates the key when it is missing and sets the string value; true when the value is on disk.
bool WriteStringValue(const CRegistryStore& store, RegistryRoot root, std::string_view subKey,
                      std::string_view name, std::string_view text);
bool WriteStringValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                      std::string_view text);
