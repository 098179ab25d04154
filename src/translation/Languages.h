#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The languages of a room: the one the user types in, the one he reads in and the room's own.
enum LanguageCode : std::int32_t {
    LanguageNone = 0,
    LanguageEnglish = 1,
    LanguageFrench = 2,
    LanguageGerman = 3,
    LanguageItalian = 4,
    LanguagePortuguese = 5,
    LanguageSpanish = 6,
};
inline constexpr int kLanguageCount = 7;

// Direction values below 0 make no translation step: the language is none, or the text is
// English already. Every translation passes through English.
inline constexpr std::int32_t kNoTranslation = -2;
inline constexpr std::int32_t kAlreadyEnglish = -1;

// The direction that takes a text of this language into English; a value out of range (a
// damaged record) counts as none.
std::int32_t ToEnglishDirection(std::int32_t language);
// The direction that takes an English text into this language.
std::int32_t FromEnglishDirection(std::int32_t language);

// "None", "English", ..., "Spanish"; "None" for values out of range.
std::string_view LanguageName(std::int32_t language);
// The language a server's "Language" property names, compared without regard to case with the
// six names in code order; 0 when it names none of them.
std::int32_t LanguageFromName(std::string_view name);

// The Language menu's command ids, indexed by language code (the ids are not in code order).
inline constexpr std::array<int, kLanguageCount> kInputLanguageCommands = {
    32804, 32805, 32806, 32808, 32807, 32809, 32810};
inline constexpr std::array<int, kLanguageCount> kReadLanguageCommands = {
    32869, 32870, 32871, 32872, 32873, 32874, 32875};
inline constexpr std::array<int, kLanguageCount> kRoomLanguageCommands = {
    32811, 32812, 32813, 32814, 32815, 32817, 32816};
// Whisper In English .. Spanish: languages 1 to 6.
inline constexpr int kWhisperInFirst = 32878;
inline constexpr int kWhisperInLast = 32883;
inline constexpr std::int32_t WhisperInLanguage(int command) {
    return command - kWhisperInFirst + LanguageEnglish;
}

// Status-bar texts: the string of base + the language of the current room (0 off a room tab).
inline constexpr int kInputPaneStrings = 20900;
inline constexpr int kReadPaneStrings = 20910;
inline constexpr int kRoomPaneStrings = 20920;

// The room language from the server's "Language" property: a name of one of the six languages
// fixes the room language and locks the Room Text Is items; any other name sets it to none and
// unlocks them. Room is any record with roomLanguage and languageFromServer.
template <class Room> void SetRoomLanguageFromServer(Room& room, std::string_view name) {
    const std::int32_t language = LanguageFromName(name);
    room.roomLanguage = language;
    room.languageFromServer = language != LanguageNone ? 1 : 0;
}
