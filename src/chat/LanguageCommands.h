#pragma once

#include "resources/ResourceIds.h"
#include "translation/Languages.h"

#include <array>
#include <cstdint>

// The Language menu's command ids, indexed by language code (the ids are not in code order).
inline constexpr std::array<int, kLanguageCount> kInputLanguageCommands = {
    32804, 32805, 32806, 32808, 32807, 32809, 32810};
inline constexpr std::array<int, kLanguageCount> kReadLanguageCommands = {
    32869, 32870, 32871, 32872, 32873, 32874, 32875};
inline constexpr std::array<int, kLanguageCount> kRoomLanguageCommands = {
    32811, 32812, 32813, 32814, 32815, 32817, 32816};

// Whisper In English .. Spanish: languages 1 to 6.
inline constexpr std::int32_t WhisperInLanguage(int command) {
    return command - ID_WHISPER_IN_FIRST + LanguageEnglish;
}
