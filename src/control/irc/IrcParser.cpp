/*
 * Turns one received IRC line into an IrcMessage and back. ParseIrcLine strips the line ending and
 * checks the whole line for strict UTF-8 once. It then walks the line left to right through an
 * optional tag section, an optional source, the command and the parameters, decoding each piece
 * with decodePiece. On a valid line no piece is scanned again; on an invalid line each piece is
 * judged alone. Commands go through knownCommand so frequent verbs and numerics share static
 * strings. SerializeIrcMessage rebuilds the wire form, and its EscapeTagValue is undone by
 * UnescapeTagValue.
 */
#include "IrcParser.h"

#include "settings/LegacyText.h"

#include <array>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives true for an empty view, and false as soon as any byte has the high bit set; DecodeIrcText
// uses it to skip the full UTF-8 check on plain ASCII.
bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Fast path: a run of ASCII bytes is skipped before a lead byte is examined.
        while (p < end && *p < 0x80)
            ++p;
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // By default any continuation byte 0x80..0xBF may follow the lead byte; some lead bytes
        // narrow the range of the second byte below.
        int more = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        // Lead bytes C0 and C1 are left out because they could only start overlong two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // E0 needs a second byte of at least A0 (else overlong) and ED at most 9F (else a
            // surrogate), so ED A0 80 is rejected.
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            // F0 needs a second byte of at least 90 (else overlong) and F4 at most 8F (else above
            // U+10FFFF); F5 and up fall to the rejection below.
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut off by the end of the view is invalid: with more = 2, three bytes must
        // remain counting the lead byte, so an E2 followed by only one byte fails here.
        if (end - p <= more)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += more + 1;
    }
    return true;
}

// Decodes one piece of a line; `lineIsUtf8` lets valid lines skip the per-piece check.
QString decodePiece(QByteArrayView bytes, bool lineIsUtf8) {
    // The per-piece check matters only on invalid lines: a piece that is valid by itself still
    // decodes as UTF-8 even when another piece spoiled the line.
    if (lineIsUtf8 || isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return TextFromWindows1252(bytes);
}

QByteArrayView stripLineEnd(QByteArrayView line) {
    qsizetype n = line.size();
    // Removes any mix of trailing CR and LF, so "PING\r\n\r" becomes "PING"; no other whitespace
    // is trimmed.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return line.first(n);
}

qsizetype skipSpaces(QByteArrayView line, qsizetype pos) {
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    return pos;
}

qsizetype findSpace(QByteArrayView line, qsizetype pos) {
    // Returns the end of the view when no space follows, so callers can slice from pos to the
    // result without a special case.
    const qsizetype at = line.indexOf(' ', pos);
    return at < 0 ? line.size() : at;
}

void parseTags(QByteArrayView tags, bool lineIsUtf8, QMap<QString, QString>& out) {
    qsizetype pos = 0;
    // Uses <= so the piece after the last ';' (or the whole text when there is none) is visited;
    // an empty tag text gives one empty piece, which is skipped. For "a;b" the pieces are "a" and
    // "b".
    while (pos <= tags.size()) {
        qsizetype end = tags.indexOf(';', pos);
        if (end < 0)
            end = tags.size();
        const QByteArrayView tag = tags.sliced(pos, end - pos);
        if (!tag.isEmpty()) {
            const qsizetype eq = tag.indexOf('=');
            // A key without '=' is stored with an empty value, the same as "key=".
            if (eq < 0) {
                out.insert(decodePiece(tag, lineIsUtf8), QString());
            } else if (eq > 0) {
                const QByteArrayView value = tag.sliced(eq + 1);
                QString decoded = decodePiece(value, lineIsUtf8);
                // Unescaping works on the decoded text and runs only when the raw bytes hold a
                // backslash.
                if (value.contains('\\'))
                    decoded = UnescapeTagValue(decoded);
                // A repeated key keeps only the later value, because QMap::insert replaces.
                out.insert(decodePiece(tag.first(eq), lineIsUtf8), std::move(decoded));
            }
        }
        pos = end + 1;
    }
}

QByteArray upperAscii(QByteArrayView command) {
    QByteArray out = command.toByteArray();
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Shared strings for the verbs that arrive most, so a burst allocates none for them.
const QString* knownCommand(QByteArrayView command) {
    // Built once on first use: index i holds i as three digits, so "001" is numerics[1].
    static const std::array<QString, 1000> numerics = [] {
        std::array<QString, 1000> all;
        for (int i = 0; i < 1000; ++i)
            all[static_cast<size_t>(i)] = QString::asprintf("%03d", i);
        return all;
    }();
    static const std::array<QString, 16> words = {
        QStringLiteral("PRIVMSG"), QStringLiteral("NOTICE"),  QStringLiteral("JOIN"),
        QStringLiteral("PART"),    QStringLiteral("QUIT"),    QStringLiteral("MODE"),
        QStringLiteral("NICK"),    QStringLiteral("PING"),    QStringLiteral("PONG"),
        QStringLiteral("KICK"),    QStringLiteral("TOPIC"),   QStringLiteral("AWAY"),
        QStringLiteral("CAP"),     QStringLiteral("WHISPER"), QStringLiteral("PROP"),
        QStringLiteral("INVITE")};
    // Three ASCII digits map straight to an index, e.g. "433" gives 4*100 + 3*10 + 3 = 433.
    if (command.size() == 3 && isDigit(command[0]) && isDigit(command[1]) && isDigit(command[2]))
        return &numerics[static_cast<size_t>((command[0] - '0') * 100 + (command[1] - '0') * 10 +
                                             (command[2] - '0'))];
    for (const QString& word : words) {
        // The comparison is exact-case, so "privmsg" misses here; the size check first avoids
        // comparing words that cannot match.
        if (word.size() == command.size() && QLatin1String(command) == word)
            return &word;
    }
    return nullptr;
}

QString decodeCommand(QByteArrayView command, bool lineIsUtf8) {
    if (const QString* known = knownCommand(command))
        return *known;
    // Only a command holding a lower-case ASCII letter is copied and upper-cased. "privmsg"
    // becomes "PRIVMSG" as a new string, not the shared one.
    for (const char c : command) {
        if (c >= 'a' && c <= 'z')
            return decodePiece(upperAscii(command), lineIsUtf8);
    }
    return decodePiece(command, lineIsUtf8);
}

// The last parameter needs a ':' when it would otherwise vanish (empty), read as a trailing marker
// (leading ':') or split into more parameters (a space).
bool needsColon(const QString& last) {
    return last.isEmpty() || last.startsWith(QLatin1Char(':')) || last.contains(QLatin1Char(' '));
}

} // namespace

// Copies the input when there is no backslash; otherwise walks it once, turning each backslash
// pair into one character.
QString UnescapeTagValue(QStringView value) {
    if (!value.contains(QLatin1Char('\\')))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= value.size())
            break; // a lone trailing backslash is dropped
        switch (value[i].unicode()) {
        case ':':
            out += QLatin1Char(';');
            break;
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        default:
            out += value[i]; // "\\" and any unknown escape give the character itself
            break;
        }
    }
    return out;
}

// Every ';', space, backslash, CR and LF is escaped, so the result holds none of the characters
// that end a tag, a section or the line.
QString EscapeTagValue(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case ';':
            out += QLatin1String("\\:");
            break;
        case ' ':
            out += QLatin1String("\\s");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// An ASCII-only input counts as valid UTF-8, so only non-ASCII input pays for the strict check.
QString DecodeIrcText(QByteArrayView bytes) {
    return decodePiece(bytes, isAscii(bytes));
}

std::optional<IrcMessage> ParseIrcLine(QByteArrayView rawLine) {
    const QByteArrayView line = stripLineEnd(rawLine);
    // Judged once on the stripped line; when it holds, no piece is scanned again.
    const bool lineIsUtf8 = isValidUtf8(line);
    IrcMessage message;
    message.params.reserve(4);
    // Spaces before the tags or the source are skipped too.
    qsizetype pos = skipSpaces(line, 0);

    if (pos < line.size() && line[pos] == '@') {
        const qsizetype end = findSpace(line, pos);
        // The slice leaves out the '@'; a lone "@" gives empty tag text and so no tags.
        parseTags(line.sliced(pos + 1, end - pos - 1), lineIsUtf8, message.tags);
        pos = skipSpaces(line, end);
    }
    if (pos < line.size() && line[pos] == ':') {
        const qsizetype end = findSpace(line, pos);
        // The prefix excludes the ':', so "@a :nick!u@h PING" gives the prefix "nick!u@h".
        message.prefix = decodePiece(line.sliced(pos + 1, end - pos - 1), lineIsUtf8);
        pos = skipSpaces(line, end);
    }
    // A second source or tag section is not a command: such a line has none.
    if (pos >= line.size() || line[pos] == ':' || line[pos] == '@')
        return std::nullopt;
    {
        const qsizetype end = findSpace(line, pos);
        message.command = decodeCommand(line.sliced(pos, end - pos), lineIsUtf8);
        pos = skipSpaces(line, end);
    }
    while (pos < line.size()) {
        if (line[pos] == ':') {
            // A ':' parameter takes the rest of the line verbatim, spaces included, may be empty,
            // and ends the loop.
            message.params.append(decodePiece(line.sliced(pos + 1), lineIsUtf8));
            break;
        }
        const qsizetype end = findSpace(line, pos);
        // In "PRIVMSG #r :hi there" this branch yields "#r"; the branch above then yields "hi
        // there".
        message.params.append(decodePiece(line.sliced(pos, end - pos), lineIsUtf8));
        pos = skipSpaces(line, end);
    }
    // A command without parameters still parses, with an empty params list.
    return message;
}

QByteArray SerializeIrcMessage(const IrcMessage& message) {
    QString out;
    if (!message.tags.isEmpty()) {
        out += QLatin1Char('@');
        bool first = true;
        for (auto it = message.tags.cbegin(); it != message.tags.cend(); ++it) {
            if (!first)
                out += QLatin1Char(';');
            first = false;
            // Keys are written as stored, without escaping. A tag with an empty value is written
            // as the bare key, which parseTags reads back as an empty value.
            out += it.key();
            if (!it.value().isEmpty())
                out += QLatin1Char('=') + EscapeTagValue(it.value());
        }
        out += QLatin1Char(' ');
    }
    // An empty prefix writes no source section.
    if (!message.prefix.isEmpty())
        out += QLatin1Char(':') + message.prefix + QLatin1Char(' ');
    out += message.command;
    for (qsizetype i = 0; i < message.params.size(); ++i) {
        out += QLatin1Char(' ');
        const bool last = i + 1 == message.params.size();
        if (last && needsColon(message.params[i]))
            out += QLatin1Char(':');
        out += message.params[i];
    }
    // The line is always encoded as UTF-8, whatever encoding it arrived in.
    return out.toUtf8();
}
