#pragma once

#include "app/HelpAddress.h"

#include <QUrl>
#include <QWidget>

class CHelpBrowser;
class QHelpEngine;
class QLineEdit;
class QTabWidget;

// The window of the user guide: contents, index and full-text search on the left, the page on
// the right, all from the guide's Qt help collection. It lives in a module of its own with Qt
// Help and Qt SQL (see CHelpModule), so the program maps them only once the guide is opened.
class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    enum Panel { ContentsPanel = 0, IndexPanel = 1, SearchPanel = 2 };

    // collectionFile must be writable: the search index is kept beside it.
    explicit CHelpWindow(const QString& collectionFile, QWidget* parent = nullptr);
    ~CHelpWindow() override;

    // Brings the window up at a page of the guide or, for the search address, at the search.
    // Invokable: the program calls it by name, through the module's own meta-object.
    Q_INVOKABLE void Show(const QUrl& url);
    void ShowPage(const QUrl& page);
    void ShowSearch();

    // False when the collection could not be opened.
    bool IsReady() const { return ready; }
    QHelpEngine& Engine() const { return *engine; }
    CHelpBrowser* Browser() const { return browser; }
    QTabWidget* Panels() const { return panels; }
    QLineEdit* IndexFilter() const { return indexFilter; }

private:
    QWidget* BuildContentsPanel();
    QWidget* BuildIndexPanel();
    QWidget* BuildSearchPanel();
    QWidget* BuildNavigation();
    void Raise();

    QHelpEngine* engine = nullptr;
    CHelpBrowser* browser = nullptr;
    QTabWidget* panels = nullptr;
    QLineEdit* indexFilter = nullptr;
    bool ready = false;
};
