#include "chat/RoomListFilter.h"

#include <QRegularExpression>

namespace {

std::optional<std::uint32_t> MemberBound(const QString& word) {
    if (word.size() < 2 || word[0] != QLatin1Char('>'))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = word.mid(1).toULongLong(&ok);
    if (!ok || word[1] == QLatin1Char('+') || value > 0xFFFFFFFFull)
        return std::nullopt;
    return std::uint32_t(value);
}

} // namespace

CRoomListFilter::CRoomListFilter(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        if (const auto bound = MemberBound(word))
            moreThan = bound;
        else
            words << word;
    }
}

bool CRoomListFilter::Matches(QStringView name, QStringView topic, QStringView members) const {
    if (moreThan) {
        bool ok = false;
        const qulonglong count = members.toULongLong(&ok);
        if (!ok || count <= *moreThan)
            return false;
    }
    for (const QString& word : words) {
        if (!name.contains(word, Qt::CaseInsensitive) && !topic.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool CRoomListFilter::Narrows(const CRoomListFilter& other) const {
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
