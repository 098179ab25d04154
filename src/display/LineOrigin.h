#pragma once

#include <QString>
#include <QTextBlockUserData>

#include <cstdint>
#include <string>
#include <string_view>

class QTextBlock;

// What a translated line of a conversation pane was made from, kept with the paragraph that
// holds the line's text so that it goes when the pane trims the line away. The user reaches it
// by hovering the line (its tool tip) and through the pane's context menu.
class CLineOrigin : public QTextBlockUserData {
public:
    // Put before the original words of a line whose translation failed.
    static constexpr std::string_view kFailedMarker = "\xE2\x9A\xA0 "; // U+26A0 and a blank

    // The text the line was made from (the room text).
    std::string original;
    // The name of the language the line was detected to be in; empty when unsure.
    std::string detected;
    // The error text of the failed translation; empty when it went through.
    std::string failure;
    // Whether the shown text is a translation of the original.
    bool translated = false;
    // The message type of the line, for translating it again.
    std::int32_t type = 0;
    // Where the line's shown text lies, in UTF-16 units: it starts this far before the end of
    // its paragraph (counted from the end, since trimming takes text off the front) and is this
    // long.
    int textTail = 0;
    int textLength = 0;
    // Names the line within its pane for as long as it is there.
    std::uint64_t serial = 0;

    // The shown text of a line whose translation failed: the marker and the original.
    static std::string FailedText(const std::string& original);
    // The origin kept with a paragraph, nullptr for none.
    static CLineOrigin* Of(const QTextBlock& block);

    QString ToolTip() const;
};
