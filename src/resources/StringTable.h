#pragma once

#include <QString>

#include <span>
#include <string>
#include <string_view>

// One numbered text. Texts are UTF-8 and kept exactly as the program shows or sends them,
// trailing blanks included: the status-bar panes size themselves from them.
struct StringTableEntry {
    int id;
    std::string_view text;
};

// The text of string `id`, or the empty string for a number that has no text.
std::string LoadString(int id);
QString LoadQString(int id);

// Every entry, in ascending order of id, each id once.
std::span<const StringTableEntry> StringTableEntries();
