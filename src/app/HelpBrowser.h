#pragma once

#include <QTextBrowser>

class QHelpEngineCore;

// Shows the pages of the user guide, read from the help engine. Links inside the guide stay in
// it; links to anything else open in the desktop's browser.
class CHelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    CHelpBrowser(QHelpEngineCore& engine, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void FollowLink(const QUrl& link);

    QHelpEngineCore& engine;
};
