#include "LineFormat.h"

#include "resources/StringTable.h"
#include "settings/ChatSettings.h"
#include "settings/TextFormatData.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// Puts value in place of the first "%s" of pattern; the value itself is never scanned, so a
// nickname holding "%s" stays as it is.
std::string Substitute(const std::string& pattern, const std::string& value) {
    const auto at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

// Day and month names are part of the line format, not of the user's locale.
constexpr std::array<const char*, 7> kWeekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string LongDate(const QDate& date) {
    const int weekday = date.dayOfWeek(); // 1 = Monday
    const int month = date.month();
    if (weekday < 1 || weekday > 7 || month < 1 || month > 12)
        return {};
    return std::string(kWeekdays[size_t(weekday - 1)]) + ", " + kMonths[size_t(month - 1)] + " " +
           TwoDigits(date.day()) + ", " + std::to_string(date.year());
}

std::string ShortTime(const QTime& time) {
    return TwoDigits(time.hour()) + ":" + TwoDigits(time.minute());
}

// Delimiters in the order they are tested.
struct Delimiter {
    std::int32_t code;
    const char* pattern;
};
constexpr std::array<Delimiter, 6> kDelimiters = {{
    {DelimiterParentheses, "(%s)"},
    {DelimiterAngleBrackets, "<%s>"},
    {DelimiterCurlyBraces, "{%s}"},
    {DelimiterSquareBrackets, "[%s]"},
    {DelimiterColon, "%s:"},
    {DelimiterArrow, "%s->"},
}};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// Letters and marks that can change the order of what is drawn around them.
bool MovesText(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

} // namespace

int TextStyleForType(int type) {
    switch (type) {
    case MessageType::Say:
        return StyleSend;
    case MessageType::Whisper:
        return StyleWhisper;
    case MessageType::Action:
        return StyleAction;
    default:
        return StyleNotice;
    }
}

int WrapModeOf(const CFormatData& format) {
    if (format.sameLine)
        return kWrapSameLine;
    if (format.wrapRight)
        return kWrapRight;
    if (format.wrapBelow)
        return kWrapBelow;
    return kWrapRight;
}

std::string MessageVerb(int type, const std::string& recipient) {
    if (type == MessageType::Whisper && !recipient.empty())
        return Substitute(LoadString(kWhispersToString), recipient);
    // A type far outside the table must not overflow the string number.
    const std::int64_t id = std::int64_t(kVerbBase) + type;
    if (id < INT_MIN || id > INT_MAX)
        return {};
    return LoadString(int(id));
}

std::string DateTimePrefix(bool showDate, bool showTime, const QDateTime& now) {
    if (showDate && showTime)
        return LongDate(now.date()) + " - " + ShortTime(now.time()) + " ";
    if (showTime)
        return ShortTime(now.time()) + " ";
    if (showDate)
        return LongDate(now.date()) + " ";
    return {};
}

std::string FormatHeader(const CChatSettings& settings, const std::string& sender,
                         const std::string& verb, const QDateTime& now) {
    const CFormatData& format = settings.format;
    for (const Delimiter& delimiter : kDelimiters) {
        if ((format.delimiter & delimiter.code) == 0)
            continue;
        std::string info = sender;
        if (verb != "!")
            info += " " + verb;
        info = DateTimePrefix(format.showDate != 0, format.showTime != 0, now) + info;
        return Substitute(delimiter.pattern, info);
    }
    // No known delimiter: only the nickname is left.
    return sender;
}

CComposedLine LayoutLine(int type, const std::string& header, const std::string& text,
                         int wrapMode) {
    CComposedLine line;
    line.style = TextStyleForType(type);
    if (type == MessageType::RoomText) {
        line.pieces.push_back({"\t"});
    } else {
        line.pieces.push_back({header});
        if (wrapMode == kWrapBelow) {
            line.pieces.push_back({"\n", kWrapBelow});
        }
        line.pieces.push_back({"\t"});
    }
    line.pieces.push_back({text});
    line.pieces.push_back({"\n", wrapMode});
    return line;
}

CComposedLine ComposeMessageLine(const CChatSettings& settings, int type, const std::string& sender,
                                 const std::string& text, const std::string& recipient,
                                 const QDateTime& now) {
    // Every piece from outside is isolated, so none can reorder the frame around it.
    const std::string safeText = IsolateText(text);
    if (type == MessageType::Notice)
        return CComposedLine{StyleNotice, {{safeText + " \n"}}};
    const std::string verb = MessageVerb(type, IsolateText(recipient));
    const std::string shown = type == MessageType::RoomText ? "(" + safeText + ")" : safeText;
    const std::string header = FormatHeader(settings, IsolateText(sender), verb, now);
    return LayoutLine(type, header, shown, WrapModeOf(settings.format));
}

QString IsolateText(const QString& text) {
    // Below Hebrew (U+0590) there is nothing right-to-left and no direction control.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x0590; }))
        return text;
    const QList<uint> codePoints = text.toUcs4(); // right-to-left scripts beyond the BMP too
    if (std::none_of(codePoints.cbegin(), codePoints.cend(),
                     [](uint c) { return MovesText(char32_t(c)); }))
        return text;
    QString out;
    out.reserve(text.size() + 4);
    out += QChar(kFirstStrongIsolate);
    int open = 0; // isolates opened inside the text and not yet closed
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirPDI) {
            if (open == 0)
                continue; // would close the isolate around the text
            --open;
        } else if (d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI) {
            ++open;
        }
        out += c;
    }
    // An isolate left open would take the closing mark below for its own.
    out += QString(open + 1, QChar(kPopDirectionalIsolate));
    return out;
}

std::string IsolateText(const std::string& text) {
    // Plain ASCII holds nothing that moves text: no conversion for the common case.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
        return text;
    return IsolateText(QString::fromStdString(text)).toStdString();
}

std::string StripControlCodes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        switch (c) {
        case '\x02':
        case '\x0F':
        case '\x16':
        case '\x1F':
            break;
        case '\x03': {
            // Colour: up to two digits belong to the code. After fewer than two digits the next
            // character is taken as it is, even when it is a code itself; after two the walk
            // simply goes on.
            size_t next = i + 1;
            int digits = 0;
            while (digits < 2 && next < size && IsDigit(text[next])) {
                ++next;
                ++digits;
            }
            if (digits == 2) {
                i = next - 1;
            } else {
                if (next < size)
                    out += text[next];
                i = next;
            }
            break;
        }
        default:
            out += c;
        }
    }
    return out;
}
