#include "LinkDetector.h"

#include <QUrl>

#include <array>

namespace {

constexpr std::array<QStringView, 4> kSchemes = {u"https://", u"http://", u"ircs://", u"irc://"};

// Characters that end an address: spaces, controls, the quotes and brackets text puts around one.
bool EndsAddress(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control ||
           c.category() == QChar::Other_Format || c == u'"' || c == u'<' || c == u'>' ||
           c == u'\\' || c == u'^' || c == u'`' || c == u'{' || c == u'|' || c == u'}';
}

bool IsTrailingPunctuation(QChar c) {
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' ||
           c == u'\'' || c == u')' || c == u']';
}

// The scheme that starts at `at`, ignoring case; its length, or 0.
qsizetype SchemeAt(QStringView text, qsizetype at) {
    for (QStringView scheme : kSchemes)
        if (text.mid(at).startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    return 0;
}

qsizetype TrimmedEnd(QStringView text, qsizetype start, qsizetype end) {
    while (end > start && IsTrailingPunctuation(text[end - 1])) {
        const QChar last = text[end - 1];
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : QChar();
        if (!open.isNull() && text.mid(start, end - start - 1).count(open) >
                                  text.mid(start, end - start - 1).count(last))
            break;
        --end;
    }
    return end;
}

} // namespace

bool CLinkDetector::MayHoldLink(QStringView text) {
    return text.contains(u"://");
}

QList<CLinkDetector::Link> CLinkDetector::Find(QStringView text) {
    QList<Link> links;
    qsizetype at = 0;
    while ((at = text.indexOf(u"://", at)) >= 0) {
        // Back to the start of the scheme word.
        qsizetype start = at;
        while (start > 0 && text[start - 1].isLetter())
            --start;
        const qsizetype schemeLength = SchemeAt(text, start);
        // The scheme must be a word of its own ("xhttp://" is no address).
        if (schemeLength == 0 || start + schemeLength != at + 3 ||
            (start > 0 && text[start - 1].isLetterOrNumber())) {
            at += 3;
            continue;
        }
        qsizetype end = at + 3;
        while (end < text.size() && !EndsAddress(text[end]))
            ++end;
        end = TrimmedEnd(text, start, end);
        const QString candidate = text.mid(start, end - start).toString();
        const QUrl url(candidate, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            links.append({start, end - start, candidate});
        at = std::max(end, at + 3);
    }
    return links;
}
