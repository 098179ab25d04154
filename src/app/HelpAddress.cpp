/*
 * Builds help-engine addresses under the guide's namespace and recognises them by their qthelp
 * scheme and namespace host.
 */
#include "app/HelpAddress.h"

QUrl CHelpAddress::PageUrl(const QString& page) {
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(kNamespace), page));
}

QUrl CHelpAddress::SearchUrl() {
    return QUrl(QStringLiteral("qthelp://%1/search").arg(QLatin1String(kNamespace)));
}

bool CHelpAddress::IsHelpUrl(const QUrl& url) {
    return url.scheme() == QLatin1String("qthelp") && url.host() == QLatin1String(kNamespace);
}
