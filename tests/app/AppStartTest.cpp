/*
 * Drives CGabbexApp through start-up and shut-down with its prompts scripted, then checks what
 * lands in the settings store under ApplicationKey(). Each test builds the app from the fixture's
 * argc/argv and calls Record before InitInstance or Run, so every prompt shown during start-up is
 * captured in shown. The tests then check the TranslationServer value, the loaded CChatSettings
 * and the stored AppSettings bytes. The fixture's TempConfigHome lives for the whole test,
 * alongside the app it builds.
 */
#include "support/TempConfigHome.h"

#include "app/GabbexApp.h"
#include "app/MainFrame.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/Registry.h"
#include "settings/StoredSettings.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AppStart : public ::testing::Test {
protected:
    // The result of ReadStringValue is ignored, so a value that is absent comes back as an empty
    // string.
    std::string StoredString(const char* name) {
        std::string text;
        ReadStringValue(HKEY_CURRENT_USER, ApplicationKey(), name, text);
        return text;
    }
    // Tells whether the AppSettings value exists and, when data is given, copies its bytes out so
    // a test can compare them with StoredForm().
    bool HasStoredSettings(QByteArray* data = nullptr) {
        CRegistryValue value;
        const bool found = CRegistryStore().QueryValue(HKEY_CURRENT_USER, ApplicationKey(),
                                                       "AppSettings", value) == RegistrySuccess;
        if (data)
            *data = value.data;
        return found;
    }
    // Answers every prompt with OK and keeps what was shown.
    // Dialogs are cancelled: the logon dialog then neither connects nor ends the process.
    void Record(CGabbexApp& app) {
        app.SetPrompterScript([this](CPrompt& prompt) {
            shown.push_back(prompt);
            return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
        });
        // Link opening is replaced by a stub that reports success and opens nothing.
        app.SetUrlOpener([](const QUrl&) { return true; });
    }

    testsupport::TempConfigHome home;
    int argc = 1;
    // Nine bytes hold the eight letters of the name plus the terminator; argv ends with a null
    // pointer after its one entry.
    char name[9] = "parlevox";
    char* argv[2] = {name, nullptr};
    // Every prompt handed to the prompter script, in the order shown.
    std::vector<CPrompt> shown;
};

} // namespace

// On an empty store, start-up writes the default host and takes display names from the string
// table; ExitInstance must return 0 and store exactly settings.StoredForm().
TEST_F(AppStart, FirstStartWritesTheTranslationHostAndStoresSettingsAtExit) {
    CGabbexApp app(argc, argv);
    Record(app);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(StoredString("TranslationServer"), "localhost");
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.settings.textStyles[StyleSend].displayName, LoadString(62300));
    EXPECT_EQ(app.settings.backgrounds[BackgroundInput].displayName, LoadString(62101));

    EXPECT_EQ(app.ExitInstance(), 0);
    QByteArray stored;
    ASSERT_TRUE(HasStoredSettings(&stored));
    EXPECT_EQ(stored, app.settings.StoredForm());
}

// Values written before start-up win over the defaults: the stored host is kept, and showTime and
// the action point size are loaded.
TEST_F(AppStart, KeepsAStoredTranslationHostAndLoadsStoredSettings) {
    ASSERT_TRUE(WriteStringValue(HKEY_CURRENT_USER, ApplicationKey(), "TranslationServer",
                                 "translator.lan"));
    CChatSettings saved;
    saved.format.showTime = 1;
    saved.textStyles[StyleAction].pointSize = 14;
    ASSERT_TRUE(StoreSettings(saved));

    CGabbexApp app(argc, argv);
    Record(app);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(StoredString("TranslationServer"), "translator.lan");
    EXPECT_EQ(app.settings.format.showTime, 1);
    EXPECT_EQ(app.settings.textStyles[StyleAction].pointSize, 14);
    // Names still come from the string table, not from the store.
    EXPECT_EQ(app.settings.textStyles[StyleAction].displayName, LoadString(62301));
}

// A null control makes InitInstance fail with no main frame, and exactly one prompt, the
// IDS_NO_CONTROL text, is shown.
TEST_F(AppStart, NoControlMeans33000AndNoWindow) {
    CGabbexApp app(argc, argv);
    Record(app);
    app.SetControlFactory([](QObject*) { return nullptr; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.MainFrame(), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, LoadQString(IDS_NO_CONTROL));
    EXPECT_EQ(shown[0].text,
              "Parlevox failed to load MSChatPr.ocx.\nYou might need to install it.");
}

TEST_F(AppStart, AboutShowsDialog100) {
    CGabbexApp app(argc, argv);
    Record(app);
    ASSERT_TRUE(app.InitInstance());
    // Start-up prompts are dropped so that only the About prompt is counted.
    shown.clear();
    ASSERT_TRUE(app.MainFrame()->Commands().Run(ID_APP_ABOUT));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, CPrompt::Kind::Dialog);
    EXPECT_EQ(shown[0].caption, "About Parlevox");
}

TEST_F(AppStart, RunEndsWhenTheWindowClosesAndStoresTheSettings) {
    CGabbexApp app(argc, argv);
    Record(app);
    // No InitInstance call comes before Run here, and this lambda dereferences MainFrame(), so it
    // relies on Run having made the frame by the time the zero-delay timer fires inside Run's
    // event loop.
    QTimer::singleShot(0, [&app] { app.MainFrame()->Commands().Run(ID_APP_EXIT); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_TRUE(HasStoredSettings());
}
