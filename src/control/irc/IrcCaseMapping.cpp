/*
 * Folds IRC nicknames and room names to lower case under the server's case mapping, and compares
 * and glob-matches them character by character with the same fold. foldChar is the one rule behind
 * IrcCaseFold, IrcCaseEquals and MaskMatches, so all three agree on which characters are equal.
 */
#include "IrcCaseMapping.h"

namespace {

char16_t foldChar(char16_t c, IrcCaseMapping mapping) {
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    // Ascii stops at A-Z; both RFC 1459 mappings fold the brackets and the backslash, and only the
    // non-strict one also folds tilde to caret.
    if (mapping == IrcCaseMapping::Ascii)
        return c;
    switch (c) {
    case u'[':
        return u'{';
    case u']':
        return u'}';
    case u'\\':
        return u'|';
    case u'~':
        return mapping == IrcCaseMapping::Rfc1459 ? u'^' : c;
    default:
        return c;
    }
}

bool charEquals(QChar a, QChar b, IrcCaseMapping mapping) {
    return foldChar(a.unicode(), mapping) == foldChar(b.unicode(), mapping);
}

} // namespace

IrcCaseMapping IrcCaseMappingFromName(QStringView name) {
    if (name.compare(u"ascii", Qt::CaseInsensitive) == 0)
        return IrcCaseMapping::Ascii;
    if (name.compare(u"rfc1459-strict", Qt::CaseInsensitive) == 0 ||
        name.compare(u"strict-rfc1459", Qt::CaseInsensitive) == 0)
        return IrcCaseMapping::Rfc1459Strict;
    // Any other name, including an empty one, falls back to Rfc1459.
    return IrcCaseMapping::Rfc1459;
}

QString IrcCaseFold(QStringView text, IrcCaseMapping mapping) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const QChar c : text)
        *dst++ = QChar(foldChar(c.unicode(), mapping));
    return out;
}

bool IrcCaseEquals(QStringView a, QStringView b, IrcCaseMapping mapping) {
    // Folding never changes the length, so strings of different lengths can answer false at once.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!charEquals(a[i], b[i], mapping))
            return false;
    }
    return true;
}

// Iterative glob with one backtrack point: linear in practice, never exponential.
bool MaskMatches(QStringView mask, QStringView text, IrcCaseMapping mapping) {
    qsizetype m = 0;
    qsizetype t = 0;
    qsizetype starMask = -1;
    qsizetype starText = 0;
    while (t < text.size()) {
        // A star records where to resume: the mask position after it, and the text position it
        // currently covers up to.
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = ++m;
            starText = t;
            continue;
        }
        if (m < mask.size()) {
            QChar want = mask[m];
            bool literal = false;
            qsizetype step = 1;
            // A trailing backslash with nothing after it is compared as a plain backslash.
            if (want == QLatin1Char('\\') && m + 1 < mask.size()) {
                want = mask[m + 1];
                literal = true;
                step = 2;
            }
            const bool any = !literal && want == QLatin1Char('?');
            if (any || charEquals(want, text[t], mapping)) {
                m += step;
                ++t;
                continue;
            }
        }
        // On a mismatch the last star takes one more text character and matching restarts after
        // it; mask "a*c" against "abbc" retries at the first b, then at the second, until c lines
        // up.
        if (starMask < 0)
            return false;
        m = starMask;
        t = ++starText;
    }
    // The text is used up, and only trailing stars may remain in the mask, so "ab*" matches "ab"
    // but "ab?" does not.
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}
