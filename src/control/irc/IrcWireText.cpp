/*
 * Validates parameters, nicknames, room names and keys before they go on the wire, strips line
 * breaks and NUL from free text, and quotes or unquotes IRCX escapes. stripBreaks and escapeIrcx
 * each serve two public functions that differ only by one flag.
 */
#include "IrcWireText.h"

namespace {

bool isLineBreakOrNul(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0);
}

// Each break becomes exactly one space, so 'a' CR LF 'b' gives 'a b', while two LFs in a row give
// two spaces. With ctcp set, \x01 is dropped as well.
QString stripBreaks(QStringView text, bool ctcp) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is one break.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QChar(0) || (ctcp && c == QChar(1))) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// With names set, space is also quoted as \b and comma as \c, so 'a b,c' becomes a\bb\cc as a name
// but stays unchanged as text. NUL has no escape and is dropped in both modes.
QString escapeIrcx(QStringView text, bool names) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case ' ':
            out += names ? QLatin1String("\\b") : QLatin1String(" ");
            break;
        case ',':
            out += names ? QLatin1String("\\c") : QLatin1String(",");
            break;
        default:
            if (c != QChar(0))
                out += c;
            break;
        }
    }
    return out;
}

} // namespace

bool IsValidWireParam(QStringView param) {
    // In IRC a leading ':' starts the trailing parameter and an empty middle parameter cannot be
    // sent, so both are refused.
    if (param.isEmpty() || param.front() == QLatin1Char(':'))
        return false;
    for (const QChar c : param) {
        if (c == QLatin1Char(' ') || isLineBreakOrNul(c))
            return false;
    }
    return true;
}

QString StripLineBreaks(QStringView text) {
    return stripBreaks(text, false);
}

QString StripCtcpText(QStringView text) {
    return stripBreaks(text, true);
}

bool IsValidNickname(QStringView nickname, QStringView chanTypes, int maxLength) {
    if (!IsValidWireParam(nickname))
        return false;
    // Length is counted in UTF-16 units, not bytes.
    if (maxLength > 0 && nickname.size() > maxLength)
        return false;
    const QChar first = nickname.front();
    // A leading '$' or room-type character would make the nickname read as a target of another
    // kind.
    if (first == QLatin1Char('$') || chanTypes.contains(first))
        return false;
    for (const QChar c : nickname) {
        if (QStringView(u",*?!@").contains(c))
            return false;
    }
    return true;
}

bool IsValidRoomName(QStringView room, QStringView chanTypes, bool ircx, int maxLength) {
    if (room.isEmpty() || (maxLength > 0 && room.size() > maxLength))
        return false;
    // The '%#' and '%&' prefix counts only with ircx set, and then skips the room-type check.
    // '%#room' passes with ircx and fails without it unless '%' is in chanTypes.
    const bool extended = ircx && room.size() >= 2 && room[0] == QLatin1Char('%') &&
                          (room[1] == QLatin1Char('#') || room[1] == QLatin1Char('&'));
    if (!extended && !chanTypes.contains(room.front()))
        return false;
    for (const QChar c : room) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QChar(7) || isLineBreakOrNul(c))
            return false;
    }
    return true;
}

bool IsValidRoomKey(QStringView key) {
    // A comma would split the JOIN key list, so it is refused on top of the parameter rules.
    return IsValidWireParam(key) && !key.contains(QLatin1Char(','));
}

QString EscapeIrcxName(QStringView name) {
    return escapeIrcx(name, true);
}

QString EscapeIrcxText(QStringView text) {
    return escapeIrcx(text, false);
}

QString UnescapeIrcx(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        // Steps past the escape letter. Unknown letters, backslash included, yield the letter
        // itself: a doubled backslash gives one backslash, and backslash-x gives x.
        const QChar e = text[++i];
        switch (e.unicode()) {
        case 'b':
            out += QLatin1Char(' ');
            break;
        case 'c':
            out += QLatin1Char(',');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        default:
            out += e;
            break;
        }
    }
    return out;
}
