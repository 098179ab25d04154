/*
 * Turns a typed server address into a host, a port and a TLS flag. A host in brackets may have
 * ":port" after the bracket, and text with more than one colon is kept whole as an IPv6 host.
 * Otherwise the first colon splits the host from the port. The port parser also turns TLS on for a
 * leading '+', and the host is refused if it is empty or holds spaces, '/', '@' or control
 * characters.
 */
#include "control/irc/IrcServerAddress.h"

namespace {

bool ParsePort(QString text, IrcServerAddress& address) {
    if (text.startsWith(QLatin1Char('+'))) {
        address.tls = true;
        text.remove(0, 1);
    }
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // Non-numeric text, zero and anything above 65535 are refused. A lone "+" leaves empty text,
    // which fails here, so the whole parse fails.
    if (!ok || port == 0 || port > 65535)
        return false;
    address.port = static_cast<quint16>(port);
    return true;
}

bool IsPlainHost(const QString& host) {
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

std::optional<IrcServerAddress> IrcServerAddress::Parse(const QString& input) {
    const QString text = input.trimmed();
    IrcServerAddress address;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        address.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        // After ']' there may be nothing, or ':' and a port. "[::1]:6697" gives host ::1 and port
        // 6697, while "[::1]x" fails.
        if (!rest.isEmpty() &&
            (!rest.startsWith(QLatin1Char(':')) || !ParsePort(rest.mid(1), address)))
            return std::nullopt;
    } else if (text.count(QLatin1Char(':')) > 1) {
        address.host = text; // a bare IPv6 literal has no port
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        address.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0 && !ParsePort(text.mid(colon + 1), address))
            return std::nullopt;
    }
    if (!IsPlainHost(address.host))
        return std::nullopt;
    // Port 6697 turns TLS on even without '+', so "host:6697" and "host:+6697" parse alike.
    if (address.port == 6697)
        address.tls = true;
    return address;
}
