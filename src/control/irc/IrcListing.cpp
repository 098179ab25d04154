#include "control/irc/IrcListing.h"

#include "control/ItemBag.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcWireText.h"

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

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

struct ModesPrefix {
    qsizetype letters; // the mode letters, after "[+"
    qsizetype length;  // the whole prefix, with the bracket and one blank after it
};

// "[+modes arguments] topic", as some servers put a room's modes before its topic in a LIST
// row: letters after "[+", then "]" or a blank and anything up to the first "]", then at most
// one blank. A plain scan, so that listing rooms needs no regular-expression engine.
std::optional<ModesPrefix> LeadingModes(const QString& topic) {
    if (!topic.startsWith(QLatin1String("[+")))
        return std::nullopt;
    qsizetype end = 2;
    while (end < topic.size() && IsAsciiLetter(topic[end]))
        ++end;
    if (end == 2 || end == topic.size())
        return std::nullopt;
    qsizetype close = end;
    if (topic[end] == QLatin1Char(' '))
        close = topic.indexOf(QLatin1Char(']'), end);
    else if (topic[end] != QLatin1Char(']'))
        return std::nullopt;
    if (close < 0)
        return std::nullopt;
    qsizetype length = close + 1;
    if (length < topic.size() && topic[length] == QLatin1Char(' '))
        ++length;
    return ModesPrefix{end - 2, length};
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
    if (params.size() < 3 || params[1].isEmpty())
        return std::nullopt;
    const auto members = Count(params[2]);
    if (!members)
        return std::nullopt;
    Row row{params[1], *members, params.value(3), std::nullopt, std::nullopt, std::nullopt};
    if (const auto modes = LeadingModes(row.topic)) {
        row.modeLetters = row.topic.mid(2, modes->letters);
        row.topic = row.topic.mid(modes->length);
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
