#pragma once

#include "settings/AmbiantData.h"
#include "settings/FormatData.h"
#include "settings/NotificationList.h"
#include "settings/TextFormatData.h"

#include <QByteArray>

#include <array>
#include <string>

class CSettingsReader;
class CSettingsWriter;

// Everything the client remembers about how the conversation looks, plus the notify list and
// the away text. Every member is held by value; two instances never share anything.
class CChatSettings {
public:
    CChatSettings() = default;
    // The defaults with every background in the given window colour: the live settings take the
    // running style's, which only the window side can ask for.
    explicit CChatSettings(ColorRef windowColor);
    // A copy is built like an assignment into fresh defaults, so it never carries the away text.
    CChatSettings(const CChatSettings& other);
    // Copies everything except awayText, which the target keeps; nicknames are replaced.
    CChatSettings& operator=(const CChatSettings& other);

    CFormatData format;
    CNotificationList notifyList;
    std::array<CTextFormatData, TextStyleCount> textStyles;
    std::array<CAmbiantData, BackgroundCount> backgrounds;
    std::string awayText = "Gone Fishing";

    // Writes the stored form: no header, little-endian integers, length-prefixed strings.
    void WriteTo(CSettingsWriter& out) const;
    // Reads the stored form field by field; where the data ends or breaks, reading stops and the
    // remaining fields keep their values. Nicknames are appended; display names are untouched.
    // Returns true when every field was read.
    bool ReadFrom(CSettingsReader& in);

    // The stored form as one value.
    QByteArray StoredForm() const;

    bool operator==(const CChatSettings&) const = default;
};
