/*
 * Builds the user guide's window around one QHelpEngine on the given collection. Contents, index
 * and search widgets come from the engine, sit in tabs on the left and all send chosen links to
 * ShowPage; ShowPage puts each page into the browser on the right and brings the window up. Show
 * is the way in from outside: it opens either a page or, for the search address, the search tab.
 * The engine's full-text index is scheduled once the widgets exist, and the window stays hidden
 * until a page or the search is asked for.
 */
#include "HelpWindow.h"

#include "HelpBrowser.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(const QString& collectionFile, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Parlevox Help"));
    engine = new QHelpEngine(collectionFile, this);
    // False when the collection could not be opened; the window is still built, and IsReady
    // reports it.
    ready = engine->setupData();
    // The browser must exist before BuildNavigation, whose buttons and connections use it.
    browser = new CHelpBrowser(*engine, this);

    panels = new QTabWidget(this);
    panels->setObjectName(QStringLiteral("helpPanels"));
    // The tabs are added in the order of the Panel enum (0, 1, 2): Show and ShowSearch select tabs
    // by those values, so another order here opens the wrong tab.
    panels->addTab(BuildContentsPanel(), QStringLiteral("&Contents"));
    panels->addTab(BuildIndexPanel(), QStringLiteral("I&ndex"));
    panels->addTab(BuildSearchPanel(), QStringLiteral("&Search"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(panels);
    splitter->addWidget(browser);
    // Only the page side grows when the window is resized; 260 and 640 are the starting widths of
    // the two sides.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(BuildNavigation());
    layout->addWidget(splitter, 1);
    resize(960, 640);

    // The index of the full-text search is built in the background, once per copy of the guide.
    engine->searchEngine()->scheduleIndexDocumentation();
}

CHelpWindow::~CHelpWindow() = default;

QWidget* CHelpWindow::BuildNavigation() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button gets its own action, parented to the button, that carries the text, shortcut and
    // tooltip; the action is returned so its enabled state can be tied to the browser.
    const auto addButton = [&](const QString& text, const QKeySequence& keys, auto slot) {
        auto* button = new QToolButton(bar);
        auto* action = new QAction(text, button);
        action->setShortcut(keys);
        // The tooltip drops the mnemonic marker and adds the shortcut as the platform writes it,
        // giving "Home (Alt+Home)" for "&Home" and Alt+Home, for example.
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')),
                                                         keys.toString(QKeySequence::NativeText)));
        button->setDefaultAction(action);
        connect(action, &QAction::triggered, this, slot);
        row->addWidget(button);
        return action;
    };
    QAction* back =
        addButton(QStringLiteral("&Back"), QKeySequence::Back, [this] { browser->backward(); });
    QAction* forward = addButton(QStringLiteral("&Forward"), QKeySequence::Forward,
                                 [this] { browser->forward(); });
    addButton(QStringLiteral("&Home"), QKeySequence(Qt::ALT | Qt::Key_Home),
              [this] { ShowPage(CHelpAddress::PageUrl(QLatin1String(CHelpAddress::kFirstPage))); });
    // Disabled until the browser reports history in that direction; an empty history at start
    // would otherwise leave both enabled.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    row->addStretch(1);
    return bar;
}

QWidget* CHelpWindow::BuildContentsPanel() {
    QHelpContentWidget* contents = engine->contentWidget();
    contents->setObjectName(QStringLiteral("helpContents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &CHelpWindow::ShowPage);
    // The whole guide is short: every topic is in view at once.
    connect(engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            &QTreeView::expandAll);
    return contents;
}

QWidget* CHelpWindow::BuildIndexPanel() {
    auto* panel = new QWidget(this);
    indexFilter = new QLineEdit(panel);
    indexFilter->setObjectName(QStringLiteral("helpIndexFilter"));
    indexFilter->setPlaceholderText(QStringLiteral("Type a word to look for"));
    indexFilter->setClearButtonEnabled(true);
    auto* label = new QLabel(QStringLiteral("&Look for:"), panel);
    label->setBuddy(indexFilter);
    QHelpIndexWidget* index = engine->indexWidget();
    index->setObjectName(QStringLiteral("helpIndex"));
    // Each keystroke narrows the index to matching keywords; Return opens the keyword that is
    // current.
    connect(indexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    connect(indexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link) { ShowPage(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links) {
                // A keyword with several pages opens the first of them; an empty list opens
                // nothing.
                if (!links.isEmpty())
                    ShowPage(links.first().url);
            });
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(label);
    layout->addWidget(indexFilter);
    layout->addWidget(index, 1);
    // Focus given to the index panel, such as through its tab, goes to the filter field.
    panel->setFocusProxy(indexFilter);
    return panel;
}

QWidget* CHelpWindow::BuildSearchPanel() {
    auto* panel = new QWidget(this);
    QHelpSearchEngine* search = engine->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    query->setObjectName(QStringLiteral("helpSearchQuery"));
    QHelpSearchResultWidget* results = search->resultWidget();
    results->setObjectName(QStringLiteral("helpSearchResults"));
    connect(query, &QHelpSearchQueryWidget::search, search,
            [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, &CHelpWindow::ShowPage);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(query);
    layout->addWidget(results, 1);
    return panel;
}

void CHelpWindow::Show(const QUrl& url) {
    // The search address is a request for the search tab, not a page to load.
    if (url == CHelpAddress::SearchUrl()) {
        ShowSearch();
        return;
    }
    // A page asked for from outside is shown with the contents tab in front.
    panels->setCurrentIndex(ContentsPanel);
    ShowPage(url);
}

void CHelpWindow::ShowPage(const QUrl& page) {
    // Every route to a page ends here, so a link followed from any panel also brings the window
    // forward.
    browser->setSource(page);
    Raise();
}

void CHelpWindow::ShowSearch() {
    // With no page loaded yet, the first page of the guide is shown so the page side is not blank
    // beside the search.
    if (browser->source().isEmpty())
        browser->setSource(CHelpAddress::PageUrl(QLatin1String(CHelpAddress::kFirstPage)));
    panels->setCurrentIndex(SearchPanel);
    Raise();
    // Focus goes to the query field so the user can type the search at once.
    engine->searchEngine()->queryWidget()->setFocus();
}

void CHelpWindow::Raise() {
    // The window is created hidden: show makes it visible, raise puts it above other windows and
    // activateWindow gives it the keyboard.
    show();
    raise();
    activateWindow();
}
