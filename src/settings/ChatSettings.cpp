/*
 * Copies, compares and serialises the whole set of chat settings. WriteTo and ReadFrom walk the
 * fields in exactly the same order, and that order is the stored form: away text, nine format
 * ints, four notify ints, the note, a nickname count and the names, then each text style's four
 * values, then the four background colours. Display names are never written. StoredForm runs
 * WriteTo into a fresh writer. The copy operations leave out awayText, so it is neither part of a
 * copy nor stored by an assignment.
 */
#include "ChatSettings.h"

#include "SettingsReader.h"
#include "SettingsWriter.h"

#include <utility>

// Overwrites only the colours of the four backgrounds; every other field keeps its default.
CChatSettings::CChatSettings(ColorRef windowColor) {
    for (CAmbiantData& background : backgrounds)
        background.color = windowColor;
}

// The members start at their defaults, including awayText "Gone Fishing", and the assignment then
// leaves awayText untouched. A copy therefore holds the default away text, not the source's.
CChatSettings::CChatSettings(const CChatSettings& other) {
    *this = other;
}

CChatSettings& CChatSettings::operator=(const CChatSettings& other) {
    // Self-assignment returns early, so the member-wise copies below never run on an object
    // against itself.
    if (this == &other)
        return *this;
    format = other.format;
    // Copying the whole list replaces the target's nicknames instead of adding to them, unlike
    // ReadFrom.
    notifyList = other.notifyList;
    textStyles = other.textStyles;
    backgrounds = other.backgrounds;
    return *this;
}

void CChatSettings::WriteTo(CSettingsWriter& out) const {
    out.WriteString(awayText);
    for (const std::int32_t field :
         {format.showTime, format.showDate, format.reservedFlag, format.roomTextDefault,
          format.sameLine, format.wrapRight, format.wrapBelow, format.delimiter, format.stripCodes})
        out.WriteInt32(field);
    for (const std::int32_t field : {notifyList.popUpOnConnect, notifyList.showInActiveWindow,
                                     notifyList.notify, notifyList.playSound})
        out.WriteInt32(field);
    out.WriteString(notifyList.note);
    out.WriteInt32(std::int32_t(notifyList.nicknames.size()));
    for (const std::string& nickname : notifyList.nicknames)
        out.WriteString(nickname);
    for (const CTextFormatData& style : textStyles) {
        out.WriteUInt32(style.color);
        out.WriteInt32(style.pointSize);
        out.WriteInt32(style.bold);
        out.WriteInt32(style.italic);
    }
    for (const CAmbiantData& background : backgrounds)
        out.WriteUInt32(background.color);
}

bool CChatSettings::ReadFrom(CSettingsReader& in) {
    // Each step returns false as soon as a read fails. Fields read before the failure keep their
    // new values, so on false the object can be a mix of read and earlier values.
    if (!in.ReadString(awayText))
        return false;
    for (std::int32_t* field : {&format.showTime, &format.showDate, &format.reservedFlag,
                                &format.roomTextDefault, &format.sameLine, &format.wrapRight,
                                &format.wrapBelow, &format.delimiter, &format.stripCodes})
        if (!in.ReadInt32(*field))
            return false;
    for (std::int32_t* field : {&notifyList.popUpOnConnect, &notifyList.showInActiveWindow,
                                &notifyList.notify, &notifyList.playSound})
        if (!in.ReadInt32(*field))
            return false;
    if (!in.ReadString(notifyList.note))
        return false;
    std::int32_t count = 0;
    // A negative or zero count reads no names and goes straight on to the text styles.
    if (!in.ReadInt32(count))
        return false;
    // The count is untrusted: each name needs at least one byte, so the data bounds the loop.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string nickname;
        if (!in.ReadString(nickname))
            return false;
        // Appends to any nicknames already present. Reading into a default object with a count of
        // 3 leaves exactly three names.
        notifyList.nicknames.push_back(std::move(nickname));
    }
    // Reads each style's four values in the same order WriteTo writes them: colour, point size,
    // bold, italic.
    for (CTextFormatData& style : textStyles)
        if (!in.ReadUInt32(style.color) || !in.ReadInt32(style.pointSize) ||
            !in.ReadInt32(style.bold) || !in.ReadInt32(style.italic))
            return false;
    for (CAmbiantData& background : backgrounds)
        if (!in.ReadUInt32(background.color))
            return false;
    return true;
}

QByteArray CChatSettings::StoredForm() const {
    CSettingsWriter out;
    WriteTo(out);
    return out.Bytes();
}
