/*
 * Decides whether a room line calls for the user's attention. Whispers from others always do.
 * Spoken, acted or thought lines do only when they name the user's nickname as a whole word.
 * Matching lowers ASCII letters only, and counts letters, digits, the IRC nickname punctuation and
 * any byte from 0x80 up as part of a word.
 */
#include "chat/Attention.h"

#include "chattypes/ChatModes.h"

namespace {

// Only ASCII A to Z are lowered; bytes of multibyte UTF-8 characters pass through unchanged, so
// non-ASCII letters compare case-sensitively.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Characters that may be part of a nickname on IRC and IRCX servers.
bool IsNicknameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '[' || c == ']' || c == '\\' || c == '`' || c == '^' || c == '{' ||
           c == '}' || c == '|' || u >= 0x80;
}

// The caller must keep at + word.size() within text; the loop bound in NamesNickname ensures it.
bool EqualAt(const std::string& text, std::size_t at, const std::string& word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != Lower(word[i]))
            return false;
    return true;
}

} // namespace

bool CAttention::NamesNickname(const std::string& text, const std::string& nickname) {
    if (nickname.empty() || text.size() < nickname.size())
        return false;
    // Every start position is tried, so a match that fails the word test does not stop a later
    // one: in "banana ana" the hits inside banana fail and the one after the space matches.
    for (std::size_t at = 0; at + nickname.size() <= text.size(); ++at) {
        if (!EqualAt(text, at, nickname))
            continue;
        const bool startsWord = at == 0 || !IsNicknameChar(text[at - 1]);
        const std::size_t end = at + nickname.size();
        // A UTF-8 byte next to the nickname counts as part of the word and blocks the match.
        const bool endsWord = end == text.size() || !IsNicknameChar(text[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::optional<CAttention> CAttention::ForRoomLine(const std::string& room,
                                                  const std::string& sender, std::int32_t type,
                                                  const std::string& shownText,
                                                  const std::string& roomText,
                                                  const std::string& ownNickname) {
    // One's own lines never call for attention, even when they name oneself.
    if (sender == ownNickname)
        return std::nullopt;
    // Whispers are checked before the talk types and need no mention of the nickname.
    if (type == MessageType::Whisper)
        return CAttention{Kind::Whisper, sender, room, shownText};
    const bool talk =
        type == MessageType::Say || type == MessageType::Action || type == MessageType::Thought;
    if (!talk)
        return std::nullopt;
    // The shown text and the room text are tested separately; a mention in either one is enough.
    if (NamesNickname(shownText, ownNickname) || NamesNickname(roomText, ownNickname))
        return CAttention{Kind::Mention, sender, room, shownText};
    return std::nullopt;
}
