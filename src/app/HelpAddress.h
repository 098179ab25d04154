#pragma once

#include <QString>
#include <QUrl>

// The addresses of the user guide's pages: what the help window shows and what the rest of the
// program asks it for, known without loading the help window itself.
class CHelpAddress {
public:
    static constexpr const char* kNamespace = "org.brevanto.parlevox";
    static constexpr const char* kFirstPage = "getting-started.html";

    // The address of a page of the guide, and the address that stands for its search.
    static QUrl PageUrl(const QString& page);
    static QUrl SearchUrl();
    static bool IsHelpUrl(const QUrl& url);
};
