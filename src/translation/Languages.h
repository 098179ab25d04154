#pragma once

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
// A room language that is no language: each incoming line is translated from the language it is
// detected to be in; outgoing lines go as they are typed.
inline constexpr std::int32_t LanguageDetect = 7;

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

// The room language from the server's "Language" property: a name of one of the six languages
// fixes the room language and locks the Room Text Is items; any other name sets it to none and
// unlocks them. Room is any record with roomLanguage and languageFromServer.
template <class Room> void SetRoomLanguageFromServer(Room& room, std::string_view name) {
    const std::int32_t language = LanguageFromName(name);
    room.roomLanguage = language;
    room.languageFromServer = language != LanguageNone ? 1 : 0;
}
