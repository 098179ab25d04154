#pragma once

// Composition of one conversation line, kept apart from the panes so that it can be checked
// without a window: every function here is a pure function of its arguments (the verb lookup
// reads the string table, which never changes).

#include "chattypes/ChatModes.h"

#include <QDateTime>
#include <QString>

#include <string>
#include <vector>

class CChatSettings;
class CFormatData;

// The three wrap modes; each is also the index of its paragraph format.
inline constexpr int kWrapSameLine = 0;
inline constexpr int kWrapRight = 1;
inline constexpr int kWrapBelow = 2;

// First string of the verbs: the verb of type t is string kVerbBase + t.
inline constexpr int kVerbBase = 20000;
inline constexpr int kWhispersToString = 20033;

// One piece appended to the end of a pane. After it is appended, paragraphFormat (when not -1)
// is applied to the paragraph that holds its start, which for a newline is the paragraph the
// newline closes.
struct CLinePiece {
    std::string text;
    int paragraphFormat = -1;

    bool operator==(const CLinePiece&) const = default;
};

// A line ready to be appended: its pieces in order and the text style painted over all of them.
struct CComposedLine {
    int style = 0;
    std::vector<CLinePiece> pieces;

    bool operator==(const CComposedLine&) const = default;
};

// The text style that paints a line of the given message type.
int TextStyleForType(int type);

// The wrap mode the format options select: Same Line before Wrap Right before Wrap Below. Options
// that select none (never written by the client) fall back to Wrap Right, the default layout.
int WrapModeOf(const CFormatData& format);

// The verb of a message type: string 20000 + type, empty when the table has none; a whisper with
// a recipient reads "whispers to <recipient>".
std::string MessageVerb(int type, const std::string& recipient);

// "%A, %B %d, %Y - %H:%M " and its shorter forms, with English names whatever the locale.
std::string DateTimePrefix(bool showDate, bool showTime, const QDateTime& now);

// The information display: [date/time] sender [verb], framed by the chosen delimiter.
std::string FormatHeader(const CChatSettings& settings, const std::string& sender,
                         const std::string& verb, const QDateTime& now);

// The pieces of one line of the given type in the given wrap mode (what AppendLine appends).
CComposedLine LayoutLine(int type, const std::string& header, const std::string& text,
                         int wrapMode);

// A whole message line as AddMessageLine appends it, for the settings and the time given.
CComposedLine ComposeMessageLine(const CChatSettings& settings, int type, const std::string& sender,
                                 const std::string& text, const std::string& recipient,
                                 const QDateTime& now);

// Outside text (a nickname, a message, a room name, a topic) made safe to place among other text:
// when it holds right-to-left letters or direction controls it is wrapped in a first-strong
// isolate (U+2068 ... U+2069), after closing isolates it leaves open and dropping closers it never
// opened, so nothing in it can reorder the text around it while its own right-to-left words still
// read correctly. Text with neither comes back unchanged.
std::string IsolateText(const std::string& text);
QString IsolateText(const QString& text);

// The text without the colour and attribute control codes of IRC clients.
std::string StripControlCodes(const std::string& text);
