/*
 * Turns server-supplied names into log paths. Component sanitises one name, File joins base,
 * network, room and ISO date, and NetworkOf strips a port from a server entry so that every port
 * of a host shares one folder.
 */
#include "chat/LogPath.h"

#include <QDir>
#include <QStandardPaths>

QString CLogPath::Component(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
                         c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
                         c.category() == QChar::Other_Format;
        safe += bad ? QLatin1Char('_') : c;
    }
    // A leading dot would make ".", ".." or a hidden file.
    if (safe.startsWith(QLatin1Char('.')))
        safe[0] = QLatin1Char('_');
    // Chops from the end until the UTF-8 fits, removing both halves of a surrogate pair together
    // so no half character is left.
    while (safe.toUtf8().size() > kMaxComponentBytes)
        safe.chop(safe.size() >= 2 && safe.at(safe.size() - 1).isLowSurrogate() ? 2 : 1);
    // An empty name, or one that was empty from the start, becomes "_".
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString CLogPath::File(const QString& base, const QString& network, const QString& room,
                       QDate date) {
    return base + QLatin1Char('/') + Component(network) + QLatin1Char('/') + Component(room) +
           QLatin1Char('/') + date.toString(Qt::ISODate) + QStringLiteral(".log");
}

QString CLogPath::NetworkOf(const QString& server) {
    const QString text = server.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // For example, "[::1]:6697" gives "::1". With "[]" or no closing bracket, close is 1 or -1
        // and the text comes back unchanged.
        return close > 1 ? text.mid(1, close - 1) : text;
    }
    // One colon separates a port; more make a bare IPv6 address.
    if (text.count(QLatin1Char(':')) == 1)
        return text.section(QLatin1Char(':'), 0, 0);
    return text;
}

QString CLogPath::DefaultBase() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Parlevox/logs");
}
