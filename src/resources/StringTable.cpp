/*
 * Holds the program's numbered texts in one compile-time table and answers lookups by id through a
 * binary search. The static_assert pins the order that the search depends on. LoadString and
 * LoadQString both go through find, so both give an empty result for an id with no text.
 * StringTableEntries exposes the whole table in that same order. The status panes add an offset to
 * a base id: IDS_STATUS_INPUT + 3 is 20903, which gives "Input: German       " with its blanks.
 */
#include "StringTable.h"

#include <algorithm>
#include <array>

namespace {

// Sorted by id so that a lookup is a binary search; the static_assert below keeps it so.
// Command ids hold the command's prompt: the status-bar text, a newline, then the tool tip.
constexpr std::array kStrings = std::to_array<StringTableEntry>({
    {20000, "says"},
    {20001, "notifies"},
    {20002, "Data"},
    {20032, "whispers"},
    {20033, "whispers to %s"},
    {20064, "thinks"},
    {20128, "!"},
    {20256, "plays a sound"},
    {20512, "notifies"},
    {20900, "Input: None         "},
    {20901, "Input: English      "},
    {20902, "Input: French       "},
    {20903, "Input: German       "},
    {20904, "Input: Italian      "},
    {20905, "Input: Portuguese   "},
    {20906, "Input: Spanish      "},
    {20910, "Read: None          "},
    {20911, "Read: English       "},
    {20912, "Read: French       "},
    {20913, "Read: German       "},
    {20914, "Read: Italian      "},
    {20915, "Read: Portuguese   "},
    {20916, "Read: Spanish      "},
    {20920, "Room: None         "},
    {20921, "Room: English      "},
    {20922, "Room: French       "},
    {20923, "Room: German       "},
    {20924, "Room: Italian      "},
    {20925, "Room: Portuguese   "},
    {20926, "Room: Spanish      "},
    {20927, "Room: Detect       "},
    {21000, "Disconnected         "},
    {21001, "Connecting           "},
    {21002, "Connected            "},
    {21003, "Logging On           "},
    {21004, "Logged On            "},
    {21005, "Disconnecting        "},
    {21009, " "},
    {21010, "IRC: "},
    {21011, "IRCX: "},
    {21024, "informs"},
    {21100, "Cancel L&og in"},
    {21101, "Log &out"},
    {22000, "Server Message:\n"},
    {22001, "Notice:\n"},
    {22002, "Server message of the day:\n"},
    {22003, "Server Info:\n"},
    {22004, "ERROR:\n"},
    {22048, "translates"},
    {23000, "has joined the conversation"},
    {23001, "has left the conversation"},
    {23003, "Error in room %s - %u: %s"},
    {23004, "Connection error - %u: %s"},
    {23005, "Already in the room.  You may not enter a room twice"},
    {32772, "Send to everyone\nSend"},
    {32773, "Right click on this window for the room list"},
    {32775, "Whisper to the highlighted person\nWhisper"},
    {32776, "Chat Room"},
    {32777, "Rooms "},
    {32778, "Server"},
    {32780, "Clear the room conversation window"},
    {32781, "Kick the selected member out of this room"},
    {32782, "Ban the selected member from this room"},
    {32783, "Enter a chat room\nEnter Room"},
    {32784, "Exit from the current room\nExit Room"},
    {32790, "Think"},
    {32791, "Do the indicated thing\nDo"},
    {32795, "Refresh the list of rooms"},
    {32796, "Enter the selected room"},
    {32797, "Connect to the server and Log In\nConnect && Log In"},
    {32799, "Ban a user or a group of users from the server"},
    {32802, "Make the selected member a host of this room"},
    {32803, "Make the selected member a participant in this room"},
    {32804, "Do not translate the input text"},
    {32807, "Translate the input text from Italian to the room language"},
    {32809, "Translate the input text from Portuguese to the room language"},
    {32810, "Translate the input text from Spanish to the room language"},
    {32811, "Do not translate text going to the room"},
    {32812, "Set the room language to English"},
    {32813, "Set the room language to French"},
    {32814, "Set the room language to German"},
    {32815, "Set the room language to Italian"},
    {32816, "Set the room language to Spanish"},
    {32817, "Set the room language to Portuguese"},
    {32818, "Show or hide the room output text\nToggle show room output"},
    {32825, "Change your current nickname\nChange nickname"},
    {32827, "Edit user preferences\nuser preferences"},
    {32843, "Change room properties"},
    {32844, "Invite user to this room\nInvite user"},
    {32854, "Let other know you are away from the chat room"},
    {32863, "Prevents the active window from scrolling.\nScroll Lock (Ctrl+Q) / Unlock (Ctrl+Q)"},
    {32866, "Beeps when a message arrives\nToggles message beeps On and Off"},
    {32869, "Do not translate the received text"},
    {32870, "Translate the received text from the room language to English"},
    {32871, "Translate the received text from the room language to French"},
    {32872, "Translate the received text from the room language to German"},
    {32873, "Translate the received text from the room language to Italian"},
    {32874, "Translate the received text from the room language to Portuguese"},
    {32875, "Translate the received text from the room language to Spanish"},
    {32878, "Whisper the input text in English to the selected member"},
    {32879, "Whisper the input text in French to the selected member"},
    {32880, "Whisper the input text in German to the selected member"},
    {32881, "Whisper the input text in Italian to the selected member"},
    {32882, "Whisper the input text in Portuguese to the selected member"},
    {32883, "Whisper the input text in Spanish to the selected member"},
    {32960, "Translate each received line from the language it is detected in"},
    {32961, "Copy the original words of the translated line\nCopy original"},
    {32962, "Translate the line again\nRetry translation"},
    {32963, "Show what the room will read under the input box while you type\n"
            "Translation preview"},
    {33000, "Parlevox failed to load MSChatPr.ocx.\nYou might need to install it."},
    {33002, "#MyChatRoom"},
    {33003, "JustMe"},
    {33004, "localhost"}, // default chat server: a local one works without the network
    {33006, "User"},
    {33007, "Real Name"},
    {33008, "Software\\Brevanto\\"},
    {34000, "IPAddress"},
    {34001, "Nickname"},
    {34002, "UserName"},
    {34100, "IPAddressOp"},
    {34101, "NicknameOp"},
    {34102, "UserNameOp"},
    {34200, "Contains"},
    {34201, "StartsWith"},
    {34202, "EndsWith"},
    {57344, "Parlevox 3.0"},
    {57600, "Create a new room\nNew Room"},
    {57603, "Save the conversation to a file\nSave Conversation"},
    {61204, "You need to select a member to whisper"},
    {61208, "Parlevox 3.0 User Preferences"},
    {61209, "IRC/IRCX Room properties"},
    {61212, "You have been invited to %s channel by %s.\nDo you wish to join?"},
    {61213, "You have been invited to %s channel by %s."},
    {62100, "History BackColor"},
    {62101, "Input Window BackColor"},
    {62102, "Room List BackColor"},
    {62103, "Member List BackColor"},
    {62300, "Send"},
    {62301, "Action"},
    {62302, "Whisper"},
    {62303, "Join Text"},
    {62304, "Mode Text"},
    {62305, "Quit Text"},
    {62306, "Notice Text"},
    {62307, "Leave Text"},
    {62308, "Input window text"},
    {62309, "Member List Text"},
    {62310, "Room List Text"},
    {62324, "The room name must begin with \"#\" or \"%#\"."},
    {62325, "The room name must no have spaces."},
    {62326, "Your nickname must have a least one alpha-numeric character."},
    // Any of these makes a nickname or user name acceptable.
    {62327, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
    {62328, "Your user name must have a least one alpha-numeric character."},
    {62330, "You cannot select yourself."},
});

// Runs at compile time. Every neighbouring pair must rise strictly, so one check rules out both a
// duplicate id and an entry out of place.
constexpr bool strictlyAscending() {
    // Starts at 1 so that each entry is compared with the one before it; a table of zero or one
    // entry passes at once.
    for (std::size_t i = 1; i < kStrings.size(); ++i) {
        // Uses >= rather than > so that two equal ids fail too. With two entries for one id,
        // lower_bound would always return the first and the second could never be found.
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    }
    return true;
}
// A table edit that breaks the order stops the build here, before any lookup could quietly miss an
// entry.
static_assert(strictlyAscending(), "string table ids must be unique and in ascending order");

// Returns a view into the table's literals, which live for the whole program, so the result never
// dangles. An id with no entry gives an empty view.
std::string_view find(int id) {
    // lower_bound returns the first entry whose id is not below the key. For 20905 that is the
    // "Portuguese" entry itself. For 20907 it is the entry 20910, the next id present.
    const auto it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                                     [](const StringTableEntry& e, int key) { return e.id < key; });
    // Rejects both ways a search can miss: a key above the last id, 62330, runs off the end, and a
    // key that falls in a gap lands on a larger id. In both cases the empty view is returned
    // rather than a neighbour's text.
    if (it == kStrings.end() || it->id != id)
        return {};
    // The match is exact here, so the text is returned with any trailing blanks and embedded
    // newlines as stored.
    return it->text;
}

} // namespace

// Copies the found text into an owned std::string. An id with no entry returns an empty string,
// which looks the same as an entry whose text is empty.
std::string LoadString(int id) {
    return std::string(find(id));
}

// Decodes the same text as UTF-8 into a QString. An id with no entry gives an empty QString.
QString LoadQString(int id) {
    const std::string_view text = find(id);
    // Passes the size explicitly because a string_view need not end in a terminating zero. It also
    // keeps any embedded newline, such as the one between a prompt's status text and its tool tip.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns a span over the static table, so it stays valid for the whole program. Callers can rely
// on the ascending, duplicate-free order that the static_assert enforces.
std::span<const StringTableEntry> StringTableEntries() {
    return kStrings;
}
