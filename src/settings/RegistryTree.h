#pragma once

#include "settings/RegistryValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The whole store in memory and its text form:
//
//   ; comment                                   (also '#'; blank lines are ignored)
//   [HKEY_CURRENT_USER\Software\Brevanto]       a key, written with its root
//   @="text"                                    the key's default value, a string
//   "Name"="text"                               a string value; \\ \" \n \r \t \xHH escapes
//   "Name"=hex:0c476f                           a binary value, two hex digits a byte
//
// Key and value names compare without regard to case and keep the spelling first written.
class CRegistryTree {
public:
    struct Key {
        std::string name;
        std::map<std::string, std::unique_ptr<Key>> subKeys; // by folded name
        std::map<std::string, CRegistryValue> values;        // by folded name
    };

    // Deepest key path accepted, in components; guards recursion against crafted files.
    static constexpr int kMaxDepth = 512;
    static constexpr std::size_t kMaxNameLength = 255;
    static constexpr std::size_t kMaxValueNameLength = 16383;

    CRegistryTree();

    // Reads what it can; every line it cannot read is described in problems.
    static CRegistryTree Parse(QByteArrayView text, QStringList* problems);
    QByteArray Serialize() const;
    // One value as a line of the text form, without the line end.
    static QByteArray FormatValue(const CRegistryValue& value);

    const Key* FindKey(RegistryRoot root, std::string_view subKey) const;
    Key* FindKey(RegistryRoot root, std::string_view subKey);
    // Creates the missing keys along the path; null when the path is not a valid key name.
    Key* CreateKey(RegistryRoot root, std::string_view subKey);
    // Removes a key with everything below it; a root cannot be removed.
    bool DeleteKey(RegistryRoot root, std::string_view subKey);

    // Splits a path at backslashes, dropping empty parts; false for an invalid name.
    static bool SplitPath(std::string_view path, std::vector<std::string>& parts);
    static std::string Fold(std::string_view name);
    static const char* RootName(RegistryRoot root);
    // Accepts the full names and HKCU / HKCR, without regard to case.
    static bool RootFromName(std::string_view name, RegistryRoot& root);
    // "HKEY_CURRENT_USER\Software\..." into a root and the path below it.
    static bool SplitFullKey(std::string_view fullKey, RegistryRoot& root, std::string& subKey);

private:
    Key& Root(RegistryRoot root) { return roots[std::size_t(root)]; }
    const Key& Root(RegistryRoot root) const { return roots[std::size_t(root)]; }

    std::array<Key, 2> roots;
};
