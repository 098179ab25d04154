#include "HelpBrowser.h"

#include <QDesktopServices>
#include <QHelpEngineCore>

CHelpBrowser::CHelpBrowser(QHelpEngineCore& engine, QWidget* parent)
    : QTextBrowser(parent), engine(engine) {
    setObjectName(QStringLiteral("helpBrowser"));
    // QTextBrowser would take the guide's own scheme for an outside one; links are sorted here.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CHelpBrowser::FollowLink);
}

QVariant CHelpBrowser::loadResource(int type, const QUrl& name) {
    // The document has resolved a page's style sheet against the page's own address already.
    if (name.scheme() == QLatin1String("qthelp"))
        return engine.fileData(name);
    return QTextBrowser::loadResource(type, name);
}

void CHelpBrowser::FollowLink(const QUrl& link) {
    const QUrl target = source().resolved(link);
    if (target.scheme() == QLatin1String("qthelp"))
        setSource(target);
    else
        QDesktopServices::openUrl(target);
}
