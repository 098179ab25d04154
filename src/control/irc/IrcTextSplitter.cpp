#include "IrcTextSplitter.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr int assumedNickBytes = 30;
constexpr int assumedUserBytes = 11; // USERLEN 10 plus '~' for users without ident
constexpr int assumedHostBytes = 63;

int utf8Size(QStringView s) {
    int bytes = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < s.size() &&
                   QChar::isLowSurrogate(s[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is sent as U+FFFD
        }
    }
    return bytes;
}

// Length in UTF-16 units of the first code point at pos.
qsizetype codePointUnits(QStringView s, qsizetype pos) {
    if (QChar::isHighSurrogate(s[pos].unicode()) && pos + 1 < s.size() &&
        QChar::isLowSurrogate(s[pos + 1].unicode()))
        return 2;
    return 1;
}

// The longest prefix (in UTF-16 units, ending on a code point) of at most maxBytes.
qsizetype fittingPrefix(QStringView s, int maxBytes) {
    int bytes = 0;
    qsizetype pos = 0;
    while (pos < s.size()) {
        const qsizetype units = codePointUnits(s, pos);
        const int size = utf8Size(s.sliced(pos, units));
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        pos += units;
    }
    return pos;
}

// Cut after the last space that fits, if the piece before it holds more than spaces; cutting
// after the space keeps every character, so the pieces join back to the original.
qsizetype lastSpaceCut(QStringView s, qsizetype fit) {
    for (qsizetype j = fit; j > 0; --j) {
        if (s[j - 1] != QLatin1Char(' '))
            continue;
        for (qsizetype k = 0; k < j - 1; ++k) {
            if (s[k] != QLatin1Char(' '))
                return j;
        }
        return 0;
    }
    return 0;
}

qsizetype lastGraphemeCut(QStringView s, qsizetype fit) {
    const QString copy = s.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
    finder.setPosition(fit);
    if (finder.isAtBoundary())
        return fit;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous > 0 ? previous : 0;
}

void splitLine(QStringView line, int maxBytes, QStringList& out) {
    while (!line.isEmpty()) {
        const qsizetype fit = fittingPrefix(line, maxBytes);
        if (fit == line.size()) {
            out.append(line.toString());
            return;
        }
        qsizetype cut = lastSpaceCut(line, fit);
        if (cut == 0)
            cut = lastGraphemeCut(line, fit);
        if (cut == 0)
            cut = fit;
        if (cut == 0)
            cut = codePointUnits(line, 0); // a character larger than the budget still goes
        out.append(line.first(cut).toString());
        line = line.sliced(cut);
    }
}

} // namespace

int MaxMessageTextBytes(QStringView command, QStringView target, QStringView nick, QStringView user,
                        QStringView host, int frameBytes, int lineLimit) {
    const int n = nick.isEmpty() ? assumedNickBytes : utf8Size(nick);
    const int u = user.isEmpty() ? assumedUserBytes : utf8Size(user);
    const int h = host.isEmpty() ? assumedHostBytes : utf8Size(host);
    // ":" nick "!" user "@" host " " COMMAND " " target " :" text CR LF
    const int overhead =
        1 + n + 1 + u + 1 + h + 1 + utf8Size(command) + 1 + utf8Size(target) + 2 + 2;
    return std::max(1, lineLimit - overhead - frameBytes);
}

int SendableTextBytes(QStringView command, QStringView target, QStringView nick, QStringView user,
                      QStringView host, int frameBytes, int lineLimit) {
    const int relayed =
        MaxMessageTextBytes(command, target, nick, user, host, frameBytes, lineLimit);
    if (relayed >= kMinTextPieceBytes)
        return relayed;
    // COMMAND " " target " :" text CR LF
    const int own = lineLimit - (utf8Size(command) + 1 + utf8Size(target) + 2 + 2) - frameBytes;
    return own >= kMinTextPieceBytes ? own : 0;
}

bool HasSendableText(QStringView text) {
    for (const QChar c : text) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar(0))
            return true;
    }
    return false;
}

QStringList SplitMessageText(QStringView text, int maxBytes) {
    maxBytes = std::max(1, maxBytes);
    QStringList out;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\r') &&
               text[end] != QLatin1Char('\n'))
            ++end;
        QString line = text.sliced(start, end - start).toString();
        line.remove(QChar(0));
        if (!line.isEmpty())
            splitLine(line, maxBytes, out);
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return out;
}
