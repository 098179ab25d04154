// Pictures of the preferences pages and the help window as a real window system draws them, for
// people to look at (build/<preset>/artifacts), with a few checks that they drew at all.
#include "ViewFixture.h"

#include "app/HelpBrowser.h"
#include "app/HelpWindow.h"
#include "chat/PrefRoomSettings.h"
#include "chat/PreferenceSheet.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the path under the artifacts folder of the directory named by PARLEVOX_BINARY_DIR, or of
// the system temporary folder when that is unset; mkpath makes the folder if it is missing, so the
// save in Save has somewhere to write.
QString ArtefactPath(const QString& name) {
    const QString root = qEnvironmentVariable("PARLEVOX_BINARY_DIR", QDir::tempPath());
    QDir dir(root + "/artifacts");
    dir.mkpath(".");
    return dir.filePath(name);
}

// Samples every second pixel in each direction, a quarter of them: a 200 by 100 grab is read at
// 100 by 50, that is 5000 points. A window drawn in one flat colour counts 1, so the count tells a
// drawn window from an empty one.
int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// processEvents lets pending layout and paint events run first, so the grab shows the page as laid
// out. The platform name in the file name keeps shots from different window systems apart, and
// more than 20 colours are required.
void Save(QWidget* window, const QString& name) {
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(ArtefactPath(name + "-" + QGuiApplication::platformName() + ".png")));
    EXPECT_GT(DistinctColours(shot), 20) << name.toStdString();
}

class DialogShot : public ViewFixture {
protected:
    // Each style and background gets its display name from consecutive string ids above a fixed
    // base, one per index. The names and the two colours are filled in before the base SetUp,
    // after which frame exists and is shown.
    void SetUp() override {
        for (int i = 0; i < TextStyleCount; ++i)
            settings.textStyles[std::size_t(i)].displayName = LoadString(62300 + i);
        for (int i = 0; i < BackgroundCount; ++i)
            settings.backgrounds[std::size_t(i)].displayName = LoadString(62100 + i);
        settings.textStyles[StyleSend].color = MakeColorRef(0x1D, 0x4E, 0xD8);
        settings.backgrounds[BackgroundHistory].color = MakeColorRef(0xFF, 0xF7, 0xE0);
        ViewFixture::SetUp();
        frame->show();
        // Points the cache at the temporary folder, so a help window's working copy is made there
        // and not in the user's own cache.
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    }
    // Removes the variable again; the folder itself goes with the fixture's QTemporaryDir.
    void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

    QTemporaryDir cache;
};

TEST_F(DialogShot, PreferencePages) {
    // Every prompt that is not the preferences sheet is rejected. The shots are taken inside the
    // prompt, while the sheet is open. kUseDialogResult makes the sheet's own result count, which
    // is Rejected after reject().
    answer = [](CPrompt& prompt) {
        auto* sheet = qobject_cast<CPreferenceSheet*>(prompt.dialog);
        if (!sheet)
            return int(QDialog::Rejected);
        sheet->show();
        Save(sheet, "preferences-format");
        // Index 1 is the second tab, the colour page saved next.
        sheet->Pages()->setCurrentIndex(1);
        Save(sheet, "preferences-color");
        // The page as it looks with a style of its own chosen.
        sheet->ColorPage()->StyleList()->setCurrentIndex(StyleSend);
        sheet->reject();
        return CPrompter::kUseDialogResult;
    };
    ASSERT_TRUE(Commands().Run(ID_EDIT_PREFERENCES));
}

TEST_F(DialogShot, HelpWindow) {
    // Routes URLs to the view's own OpenUrl, so the contents command opens the real help window.
    view->SetUrlOpener([this](const QUrl& url) { return view->OpenUrl(url); });
    ASSERT_TRUE(Commands().Run(ID_HELP_CONTENTS));
    auto* help = qobject_cast<CHelpWindow*>(view->HelpWindow());
    ASSERT_NE(help, nullptr);
    // Waits until the contents tree has rows and the window is shown, so the shot is not of an
    // empty panel.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return help->Engine().contentModel()->rowCount() > 0 && help->isVisible(); }));
    Save(help, "help-contents");
    ASSERT_TRUE(Commands().Run(ID_HELP_SEARCH));
    // A search with its results, once the background index is there.
    QHelpSearchEngine* search = help->Engine().searchEngine();
    // The index may still be in the making: ask again until it answers.
    for (int attempt = 0; attempt < 100 && search->searchResultCount() == 0; ++attempt) {
        QSignalSpy found(search, &QHelpSearchEngine::searchingFinished);
        search->search(QStringLiteral("whisper"));
        ASSERT_TRUE(found.wait(10000));
        if (search->searchResultCount() == 0)
            QTest::qWait(100);
    }
    ASSERT_GT(search->searchResultCount(), 0);
    Save(help, "help-search");
}

} // namespace
