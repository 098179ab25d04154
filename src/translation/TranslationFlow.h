#pragma once

#include "chattypes/ChatModes.h"

#include <cstdint>
#include <functional>
#include <string>

// The path of a text through translation, in both directions. Every step is one call of the
// translate function (GetTranslation of the translation client); a failed call returns the error
// text, and the flow goes on with it as if it were the translation. The functions are pure apart
// from those calls, so they run on any thread.

// One step: the text in the given direction, or the error text.
using TranslateFunction =
    std::function<std::string(std::int32_t direction, const std::string& text)>;

// The message types the flow treats specially are MessageType::AwayNotice and
// MessageType::RoomText.

// The text an away notice carries on the wire: "AWAY" alone, or the marker and the reason.
inline constexpr const char* kAwayMarker = "AWAY";
inline constexpr const char* kAwayPrefix = "AWAY : ";
// What an empty away notice reads as on the screen.
inline constexpr const char* kBackText = "I'm back!";

// The languages of one room as they stood when a message was made.
struct CRoomLanguages {
    std::int32_t inputLanguage = 0;
    std::int32_t readLanguage = 0;
    std::int32_t roomLanguage = 0;
    bool showRoomText = false;

    template <class Room> static CRoomLanguages Of(const Room& room) {
        return {room.inputLanguage, room.readLanguage, room.roomLanguage, room.showRoomText != 0};
    }
    bool operator==(const CRoomLanguages&) const = default;
};

// An incoming line: the text to show and whether the room-text line follows it.
struct CIncomingText {
    std::string shownText;
    bool roomTextLine = false;
    bool operator==(const CIncomingText&) const = default;
};

// Whether an incoming text takes translation steps (room and read language both set).
bool IncomingTranslates(const CRoomLanguages& languages);

// Translates a received text (already stripped of control codes: the room text) from the room
// language through English into the read language. An away notice of exactly "AWAY" reads
// "I'm back!" (replaced between the two steps, or on the untranslated text).
CIncomingText TranslateIncoming(const CRoomLanguages& languages, std::int32_t type,
                                const std::string& roomText, const TranslateFunction& translate);

// An outgoing message: what goes to the room, what the user's own line shows, and the
// room-text line (the text as it went to the room) when one follows.
struct COutgoingText {
    std::string sentText;
    std::string shownText;
    // The text of the room-text line: the sent text, or "I'm back!" for a return notice.
    std::string roomText;
    bool roomTextLine = false;
    bool operator==(const COutgoingText&) const = default;
};

// Whether an outgoing text takes translation steps.
bool OutgoingTranslates(const CRoomLanguages& languages);

// Translates a typed text from the input language through English into the room language, and
// the own line's text into the read language. Away notices (type 0x200) go out as "AWAY" when
// the text is empty and as "AWAY : " and the translated reason otherwise; the marker itself is
// never translated, because receivers recognise the notice by it.
COutgoingText TranslateOutgoing(const CRoomLanguages& languages, std::int32_t type,
                                const std::string& typed, const TranslateFunction& translate);
