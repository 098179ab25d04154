/*
 * Reads and writes single string values of the registry store, either through a given
 * CRegistryStore or through one at the default path. It also builds the application key from two
 * string-table entries. Reading refuses overlong values by a character count and converts the
 * bytes up to the first zero byte to UTF-8.
 */
#include "Registry.h"

#include "LegacyText.h"

#include "resources/StringTable.h"

#include <algorithm>

namespace {

constexpr int IDS_REGISTRY_KEY = 33008;
constexpr int IDS_APP_TITLE = 57344;

// Characters as the user sees them: code points of UTF-8 text, otherwise bytes.
std::size_t CharacterCount(std::string_view bytes) {
    // Text that is not valid UTF-8 counts one character per byte.
    if (!IsUtf8(bytes))
        return bytes.size();
    // Every byte except a UTF-8 continuation byte (10xxxxxx) is counted, giving one per code
    // point: "é" stored as C3 A9 counts 1.
    return std::size_t(std::count_if(bytes.begin(), bytes.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string ApplicationKey() {
    return LoadString(IDS_REGISTRY_KEY) + LoadString(IDS_APP_TITLE);
}

bool ReadStringValue(const CRegistryStore& store, RegistryRoot root, std::string_view subKey,
                     std::string_view name, std::string& text) {
    // Cleared first so that every false return leaves text empty.
    text.clear();
    CRegistryValue value;
    if (store.QueryValue(root, subKey, name, value) != RegistrySuccess)
        return false;
    const std::string_view data(value.data.constData(), std::size_t(value.data.size()));
    // The count covers all stored bytes, including any after the first zero byte.
    if (CharacterCount(data) > kMaxStringValueLength)
        return false;
    // When there is no zero byte, find gives npos and substr keeps the whole data.
    text = Utf8FromStoredBytes(data.substr(0, data.find('\0')));
    return true;
}

bool ReadStringValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                     std::string& text) {
    // A store constructed here uses the default path.
    return ReadStringValue(CRegistryStore(), root, subKey, name, text);
}

bool WriteStringValue(const CRegistryStore& store, RegistryRoot root, std::string_view subKey,
                      std::string_view name, std::string_view text) {
    // The text's bytes are stored unconverted as a String value.
    const CRegistryValue value{std::string(name), RegistryValueType::String,
                               QByteArray(text.data(), qsizetype(text.size()))};
    return store.SetValue(root, subKey, value) == RegistrySuccess;
}

bool WriteStringValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                      std::string_view text) {
    return WriteStringValue(CRegistryStore(), root, subKey, name, text);
}
