// The user guide as the program ships it: the collection the build made, opened in the real help
// window from the Help menu, searched with Qt's full-text search, and the web-page commands.
#include "ViewFixture.h"

#include "app/HelpBrowser.h"
#include "app/HelpCollection.h"
#include "app/HelpWindow.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QDialog>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResult>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using testsupport::WaitFor;

QUrl Page(const char* name) {
    return CHelpAddress::PageUrl(QString::fromLatin1(name));
}

// Keeps the help window's working copy out of the user's own cache.
class TempCacheHome {
public:
    TempCacheHome() : old(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", dir.path().toLocal8Bit());
    }
    ~TempCacheHome() {
        if (old.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", old);
    }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray old;
};

// The pages a full-text search lists, in the order listed.
QStringList SearchPages(QHelpSearchEngine& search, const QString& words) {
    QSignalSpy finished(&search, &QHelpSearchEngine::searchingFinished);
    search.search(words);
    if (finished.isEmpty() && !finished.wait(10000))
        return {};
    QStringList pages;
    for (const QHelpSearchResult& result : search.searchResults(0, search.searchResultCount()))
        pages << result.url().fileName();
    return pages;
}

TEST(HelpCollection, TheBuildMadeItAndTheProgramFindsItInTheBuildTree) {
    // The suites are built as deep in the build tree as the program, so the program's lookup
    // works from here too.
    const QString shipped = CHelpCollection::Find();
    ASSERT_FALSE(shipped.isEmpty()) << CHelpCollection::SearchFolders().join(' ').toStdString();
    EXPECT_TRUE(shipped.endsWith("/docs/help/parlevox.qhc")) << shipped.toStdString();
}

TEST(HelpCollection, ACopyIsMadeOnceAndRenewedWhenTheGuideChanges) {
    QTemporaryDir shippedDir;
    QTemporaryDir work;
    const QString real = CHelpCollection::Find();
    ASSERT_FALSE(real.isEmpty());
    for (const char* name : {CHelpCollection::kCollectionFile, CHelpCollection::kDocumentationFile})
        ASSERT_TRUE(QFile::copy(QFileInfo(real).dir().filePath(name),
                                QDir(shippedDir.path()).filePath(name)));
    const QString shipped = QDir(shippedDir.path()).filePath(CHelpCollection::kCollectionFile);
    // The shipped files may be read-only, as when installed for every user.
    for (const char* name : {CHelpCollection::kCollectionFile, CHelpCollection::kDocumentationFile})
        QFile(QDir(shippedDir.path()).filePath(name)).setPermissions(QFileDevice::ReadOwner);

    const QString copy = CHelpCollection::Prepare(shipped, work.path() + "/help");
    ASSERT_EQ(copy, work.path() + "/help/parlevox.qhc");
    EXPECT_TRUE(QFileInfo(copy).isWritable());
    // An index left from before stays while the guide is the same one...
    ASSERT_TRUE(QDir(work.path() + "/help").mkpath(".parlevox/fts"));
    EXPECT_EQ(CHelpCollection::Prepare(shipped, work.path() + "/help"), copy);
    EXPECT_TRUE(QFileInfo::exists(work.path() + "/help/.parlevox/fts"));
    // ...and goes with a new guide.
    const QString guide = QDir(shippedDir.path()).filePath(CHelpCollection::kDocumentationFile);
    QFile(guide).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(CHelpCollection::Prepare(shipped, work.path() + "/help"), copy);
    EXPECT_FALSE(QFileInfo::exists(work.path() + "/help/.parlevox/fts"));
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString shipped = CHelpCollection::Find();
        ASSERT_FALSE(shipped.isEmpty());
        const QString collection = CHelpCollection::Prepare(shipped, work.path());
        ASSERT_FALSE(collection.isEmpty());
        window = std::make_unique<CHelpWindow>(collection);
        // The window starts the index of the full-text search in the background; watched from
        // before the event loop runs, so its end is not missed.
        indexing = std::make_unique<QSignalSpy>(window->Engine().searchEngine(),
                                                &QHelpSearchEngine::indexingStarted);
        indexed = std::make_unique<QSignalSpy>(window->Engine().searchEngine(),
                                               &QHelpSearchEngine::indexingFinished);
        ASSERT_TRUE(window->IsReady());
    }

    QTemporaryDir work;
    std::unique_ptr<CHelpWindow> window;
    std::unique_ptr<QSignalSpy> indexing;
    std::unique_ptr<QSignalSpy> indexed;
};

TEST_F(HelpWindowTest, SearchFindsEachTopicOnItsOwnPage) {
    QHelpSearchEngine& search = *window->Engine().searchEngine();
    ASSERT_TRUE(
        WaitFor([&] { return !indexed->isEmpty() && indexed->size() == indexing->size(); }, 60000));
    const struct {
        const char* words;
        const char* page;
    } rows[] = {
        {"whisper", "whispering.html"},
        {"away", "away.html"},
        {"\"translation server\"", "translation-server.html"},
    };
    for (const auto& row : rows) {
        const QStringList pages = SearchPages(search, QString::fromLatin1(row.words));
        ASSERT_FALSE(pages.isEmpty()) << row.words;
        EXPECT_EQ(pages.first(), row.page) << row.words << ": " << pages.join(' ').toStdString();
    }
}

TEST_F(HelpWindowTest, ContentsListEveryPageAndTheIndexLeadsToThePage) {
    window->Show(Page(CHelpAddress::kFirstPage));
    ASSERT_TRUE(WaitFor([&] { return window->Engine().contentModel()->rowCount() > 0; }));
    EXPECT_EQ(window->Panels()->currentIndex(), CHelpWindow::ContentsPanel);
    const QModelIndex guide = window->Engine().contentModel()->index(0, 0);
    EXPECT_EQ(window->Engine().contentModel()->rowCount(guide), 17);
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Getting started"));

    window->Panels()->setCurrentIndex(CHelpWindow::IndexPanel);
    QTest::keyClicks(window->IndexFilter(), "Whisper In");
    QTest::keyClick(window->IndexFilter(), Qt::Key_Return);
    EXPECT_EQ(window->Browser()->source().fileName(), "whispering.html");
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Alt+Enter"));
}

TEST_F(HelpWindowTest, LinksBetweenPagesStayInTheGuide) {
    window->Show(Page("troubleshooting.html"));
    window->Browser()->setSource(window->Browser()->source().resolved(QUrl("logging-on.html#tls")));
    EXPECT_EQ(window->Browser()->source(), QUrl(Page("logging-on.html").toString() + "#tls"));
    EXPECT_TRUE(window->Browser()->toPlainText().contains("TrustedCertificates"));
    // The style sheet comes from the guide too.
    EXPECT_FALSE(window->Engine().fileData(Page("guide.css")).isEmpty());
}

class HelpMenu : public ViewFixture {
protected:
    void UseTheRealOpener() {
        view->SetUrlOpener([this](const QUrl& url) { return view->OpenUrl(url); });
    }

    TempCacheHome cache;
};

TEST_F(HelpMenu, DisplayHelpAtStartupOpensTheGettingStartedPage) {
    // The logon dialog of the first log in of the run asked for the help contents.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Page("getting-started.html"));
}

TEST_F(HelpMenu, ContentsAndSearchOpenTheHelpWindow) {
    UseTheRealOpener();
    ASSERT_TRUE(Commands().Run(ID_HELP_CONTENTS));
    auto* help = qobject_cast<CHelpWindow*>(view->HelpWindow());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Parlevox Help");
    EXPECT_EQ(help->Browser()->source(), Page("getting-started.html"));
    EXPECT_EQ(help->Panels()->currentIndex(), CHelpWindow::ContentsPanel);
    // The working copy went to the user's cache, not next to the shipped guide.
    EXPECT_TRUE(help->Engine().collectionFile().startsWith(cache.path()));

    ASSERT_TRUE(Commands().Run(ID_HELP_SEARCH));
    EXPECT_EQ(view->HelpWindow(), help);
    EXPECT_EQ(help->Panels()->currentIndex(), CHelpWindow::SearchPanel);
    EXPECT_EQ(help->Browser()->source(), Page("getting-started.html"));
    QWidget* query = help->Engine().searchEngine()->queryWidget();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    EXPECT_TRUE(query->isVisible());
    EXPECT_TRUE(query->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == query);
}

// The help opens with the logon dialog at start: while that dialog blocks the main window, the
// help takes clicks (and keeps nobody running once the main window closes).
TEST_F(HelpMenu, TheHelpStaysUsableWhileADialogBlocksTheMainWindow) {
    UseTheRealOpener();
    ASSERT_TRUE(Commands().Run(ID_HELP_CONTENTS));
    auto* help = qobject_cast<CHelpWindow*>(view->HelpWindow());
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->testAttribute(Qt::WA_QuitOnClose));
    QDialog dialog(view->window());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Through the window system, where blocking by a modal dialog applies.
    QTabBar* tabs = help->Panels()->tabBar();
    const QPoint onIndex = tabs->mapTo(help, tabs->tabRect(CHelpWindow::IndexPanel).center());
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, onIndex);
    EXPECT_EQ(help->Panels()->currentIndex(), CHelpWindow::IndexPanel);
}

TEST_F(HelpMenu, AGuideThatCannotBeOpenedIsReported) {
    // No folder can be made for the working copy.
    qputenv("XDG_CACHE_HOME", QByteArray("/dev/null/cache"));
    UseTheRealOpener();
    view->Prompter().ClearShown();
    ASSERT_TRUE(Commands().Run(ID_HELP_CONTENTS));
    EXPECT_EQ(view->HelpWindow(), nullptr);
    ASSERT_EQ(view->Prompter().Shown().size(), 1u);
    EXPECT_EQ(view->Prompter().Shown()[0].text, "Unable to find the Parlevox help pages.");
}

struct WebCase {
    const char* name;
    int id;
    const char* address;
};

void PrintTo(const WebCase& row, std::ostream* out) {
    *out << row.name;
}

const WebCase kWebCases[] = {
    {"Updates", ID_WEB_UPDATES, "https://www.brevanto.example/parlevox30/check_updates.htm"},
    {"IrcInfo", ID_WEB_IRC_INFO, "https://www.brevanto.example/parlevox30/irc_information.htm"},
    {"Faq", ID_WEB_FAQ, "https://www.brevanto.example/parlevox30/frequently_asked_questions.htm"},
    {"ReleaseNotes", ID_WEB_RELEASE_NOTES,
     "https://www.brevanto.example/parlevox30/release_notes.htm"},
    {"Home", ID_WEB_HOME, "https://www.brevanto.example"},
    {"Support", ID_WEB_SUPPORT, "https://www.brevanto.example/parlevox30/support.htm"},
};

class WebPages : public HelpMenu, public ::testing::WithParamInterface<WebCase> {};

TEST_P(WebPages, OpenTheMakersPageInTheBrowser) {
    opened.clear();
    ASSERT_TRUE(Commands().Run(GetParam().id));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(GetParam().address));
    EXPECT_FALSE(CHelpAddress::IsHelpUrl(opened[0]));
    EXPECT_EQ(view->HelpWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rows, WebPages, ::testing::ValuesIn(kWebCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
