#include "control/irc/IrcListing.h"

#include "control/ItemBag.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcWireText.h"

#include <QRegularExpression>

namespace {

// Above this a "limit" is something else: ophion sends the room's creation time there.
constexpr std::int32_t kPlausibleLimit = 100000;

std::optional<std::uint32_t> Count(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return std::uint32_t(value);
}

std::optional<std::int32_t> Limit(const QString& text) {
    const auto value = Count(text);
    if (!value || *value >= std::uint32_t(kPlausibleLimit))
        return std::nullopt;
    return std::int32_t(*value);
}

QString ModeLetters(const QString& modes) {
    QString letters;
    for (QChar c : modes) {
        if (c.isLetter())
            letters += c;
    }
    return letters;
}

} // namespace

namespace IrcListing {

Query QueryFromBag(const CItemBag& bag) {
    Query query;
    if (bag.IsNull())
        return query;
    if (bag.HasItem("Name"))
        query.nameMask = QString::fromStdString(bag.Item("Name").Text());
    if (bag.HasItem("MinMemberCount")) {
        const CVariant value = bag.Item("MinMemberCount").Deref();
        if (value.IsInteger())
            query.minMembers = std::max<std::int32_t>(0, value.ToLong());
    }
    return query;
}

QByteArray ListLine(const Query& query, const QString& elist) {
    QStringList params;
    if (IsValidWireParam(query.nameMask))
        params << query.nameMask;
    if (query.minMembers > 0 && elist.contains(QLatin1Char('U'), Qt::CaseInsensitive))
        params << QStringLiteral(">%1").arg(query.minMembers - 1);
    // Two middle parameters at most, each already a valid one.
    QByteArray line = "LIST";
    for (const QString& param : params)
        line += ' ' + param.toUtf8();
    return line;
}

QByteArray ListxLine(const Query& query, int limit) {
    QStringList terms;
    // Quoted, a mask may hold blanks, commas and line breaks without leaving its term.
    const QString nameTerm = QStringLiteral("N=") + EscapeIrcxName(query.nameMask);
    if (!query.nameMask.isEmpty() && IsValidWireParam(nameTerm))
        terms << nameTerm;
    if (query.minMembers > 0)
        terms << QStringLiteral(">%1").arg(query.minMembers - 1);
    return IrcLines::listxLine(terms, terms.isEmpty() ? 0 : limit);
}

std::optional<Row> ParseListRow(const QStringList& params) {
    static const QRegularExpression modesPrefix(
        QStringLiteral("^\\[\\+([A-Za-z]+)( [^\\]]*)?\\] ?"));
    if (params.size() < 3 || params[1].isEmpty())
        return std::nullopt;
    const auto members = Count(params[2]);
    if (!members)
        return std::nullopt;
    Row row{params[1], *members, params.value(3), std::nullopt, std::nullopt, std::nullopt};
    if (const auto match = modesPrefix.match(row.topic); match.hasMatch()) {
        row.modeLetters = match.captured(1);
        row.topic = row.topic.mid(match.capturedLength());
    }
    return row;
}

std::optional<Row> ParseListxRow(const QStringList& params) {
    const qsizetype n = params.size();
    if (n < 5 || params[1].isEmpty())
        return std::nullopt;
    // With a topic the numbers are the two before it; without one they end the line.
    std::optional<std::uint32_t> members;
    QString limit;
    QString topic;
    if (n >= 6 && Count(params[n - 3]) && Count(params[n - 2])) {
        members = Count(params[n - 3]);
        limit = params[n - 2];
        topic = params[n - 1];
    } else if (Count(params[n - 2]) && Count(params[n - 1])) {
        members = Count(params[n - 2]);
        limit = params[n - 1];
    } else {
        return std::nullopt;
    }
    return Row{params[1], *members, topic, ModeLetters(params[2]), Limit(limit), std::nullopt};
}

bool PassesQuery(const Row& row, const Query& query) {
    return query.minMembers <= 0 || row.members >= std::uint32_t(query.minMembers);
}

} // namespace IrcListing
