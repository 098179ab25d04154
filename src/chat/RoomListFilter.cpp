/*
 * Splits the filter box text into words and at most one member bound, then tests rows against
 * them. The constructor folds each word once, so Matches only folds the row text as it scans.
 * Narrows compares two parsed filters so the model can refilter from the rows already shown
 * instead of all of them. A later ">N" in the text replaces an earlier one.
 */
#include "chat/RoomListFilter.h"

#include <QRegularExpression>

namespace {

// Accepts only '>' followed by an unsigned decimal that fits in 32 bits; ">", ">x", ">+5" and
// ">4294967296" stay ordinary words and are searched for as text.
std::optional<std::uint32_t> MemberBound(const QString& word) {
    if (word.size() < 2 || word[0] != QLatin1Char('>'))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = word.mid(1).toULongLong(&ok);
    if (!ok || word[1] == QLatin1Char('+') || value > 0xFFFFFFFFull)
        return std::nullopt;
    return std::uint32_t(value);
}

// ASCII letters fold by arithmetic: 'Q' becomes 'q', other units below 0x80 stay as they are.
// Anything above that goes through Qt's case-folding table, one UTF-16 unit at a time.
char16_t Folded(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Case-insensitive search for an already folded word. Filtering a big list searches every
// name and topic once per keystroke; most text is ASCII, which folds without a table.
bool ContainsFolded(QStringView text, QStringView word) {
    const qsizetype n = word.size();
    if (n == 0)
        return true;
    const char16_t first = word[0].unicode();
    // Each start position whose folded first unit matches is extended unit by unit. With text
    // "Chat Room" and word "room", the match is found at index 5.
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        if (Folded(text[i].unicode()) != first)
            continue;
        qsizetype j = 1;
        while (j < n && Folded(text[i + j].unicode()) == word[j].unicode())
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

} // namespace

CRoomListFilter::CRoomListFilter(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // SkipEmptyParts drops the empty pieces that leading or trailing blanks would give, so "  a "
    // yields just "a".
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        if (const auto bound = MemberBound(word))
            moreThan = bound;
        else
            words << word;
    }
    // folded stays parallel to words. Only Matches uses folded; Narrows and operator== compare the
    // unfolded words.
    for (const QString& word : words) {
        QString fold = word;
        for (QChar& c : fold)
            c = QChar(Folded(c.unicode()));
        folded << fold;
    }
}

bool CRoomListFilter::Matches(QStringView name, QStringView topic, QStringView members) const {
    // With a bound, a members cell that is empty or not a number fails. For example, ">10" rejects
    // "10" and "abc" but passes "11".
    if (moreThan) {
        bool ok = false;
        const qulonglong count = members.toULongLong(&ok);
        if (!ok || count <= *moreThan)
            return false;
    }
    for (const QString& word : folded) {
        if (!ContainsFolded(name, word) && !ContainsFolded(topic, word))
            return false;
    }
    return true;
}

bool CRoomListFilter::Narrows(const CRoomListFilter& other) const {
    // This filter does not narrow when the other has a bound that it lacks or that is higher than
    // its own. So ">5" narrows ">3", but ">3" does not narrow ">5".
    if (other.moreThan && (!moreThan || *moreThan < *other.moreThan))
        return false;
    // Each of the other's words must be inside one of ours: a longer word passes fewer rooms.
    for (const QString& wider : other.words) {
        bool covered = false;
        for (const QString& word : words)
            covered = covered || word.contains(wider, Qt::CaseInsensitive);
        if (!covered)
            return false;
    }
    return true;
}
