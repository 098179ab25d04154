#include "IrcLink.h"

#include <QUrl>

namespace {

// Channel prefixes of IRC and IRCX; a bare name gets "#".
bool HasChannelPrefix(const QString& name) {
    return name.startsWith(u'#') || name.startsWith(u'&') || name.startsWith(u'+') ||
           name.startsWith(u'!') || name.startsWith(u'%');
}

// The target part of an irc URL: "room", "%23room", "#room" (written unencoded, which URL
// parsers read as a fragment) and trailing flags such as ",needpass" or ",isnick".
QString RoomOf(const QUrl& url) {
    QString target = url.path(QUrl::FullyDecoded);
    if (target.startsWith(u'/'))
        target.remove(0, 1);
    if (target.isEmpty() && url.hasFragment())
        target = u'#' + url.fragment(QUrl::FullyDecoded);
    const QStringList parts = target.split(u',');
    const QString name = parts.value(0).trimmed();
    if (name.isEmpty() || parts.contains(QStringLiteral("isnick")) ||
        parts.contains(QStringLiteral("isuser")))
        return QString();
    // Room names carry no spaces or control characters; a link that has them is mistyped.
    for (const QChar c : name)
        if (c.isSpace() || c.unicode() < 0x20)
            return QString();
    return HasChannelPrefix(name) ? name : u'#' + name;
}

} // namespace

std::optional<CIrcLink> CIrcLink::Parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"irc" && scheme != u"ircs") || url.host().isEmpty())
        return std::nullopt;
    CIrcLink link;
    link.host = url.host();
    link.tls = scheme == u"ircs";
    if (url.port() > 0)
        link.port = QString::number(url.port());
    link.room = RoomOf(url);
    return link;
}
