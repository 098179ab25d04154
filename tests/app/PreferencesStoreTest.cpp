// Preferences survive a restart: what OK copied into the live settings is in the store's stored
// form when the program ends, and the next start reads it back.
#include "support/TempConfigHome.h"

#include "app/GabbexApp.h"
#include "app/MainFrame.h"
#include "chat/ColorButton.h"
#include "chat/PrefChatFormat.h"
#include "chat/PrefRoomSettings.h"
#include "chat/PreferenceSheet.h"
#include "resources/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/RegistryStore.h"
#include "settings/SettingsReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clicks 8 pixels in from the left edge, halfway down, so the click lands inside the button
// however wide it is.
void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Reads the raw bytes stored under AppSettings in the application's key for the current user.
QByteArray StoredSettings() {
    CRegistryValue value;
    CRegistryStore().QueryValue(HKEY_CURRENT_USER, ApplicationKey(), "AppSettings", value);
    return value.data;
}

class PreferencesStore : public ::testing::Test {
protected:
    // Starts the program with every prompt answered: the logon dialog is cancelled, the
    // preferences sheet gets `steps` and OK.
    std::unique_ptr<CGabbexApp> Start(std::function<void(CPreferenceSheet&)> steps = {}) {
        // Each Start builds a fresh program. URL opening always reports success without opening
        // anything.
        auto app = std::make_unique<CGabbexApp>(argc, argv);
        app->SetUrlOpener([](const QUrl&) { return true; });
        // Every prompt other than the preferences sheet is rejected, and so is the sheet when no
        // steps were given. Otherwise the sheet is shown, given the steps and closed with a real
        // click on OK.
        app->SetPrompterScript([steps](CPrompt& prompt) {
            auto* sheet = qobject_cast<CPreferenceSheet*>(prompt.dialog);
            if (!sheet || !steps)
                return int(QDialog::Rejected);
            sheet->show();
            steps(*sheet);
            QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
            return CPrompter::kUseDialogResult;
        });
        EXPECT_TRUE(app->InitInstance());
        return app;
    }

    testsupport::TempConfigHome home;
    int argc = 1;
    // Nine bytes hold "parlevox" and its terminating zero, and argv ends with a null pointer.
    char name[9] = "parlevox";
    char* argv[2] = {name, nullptr};
};

TEST_F(PreferencesStore, OkReachesTheStoredFormAtExitAndTheNextStart) {
    CChatSettings expected;
    {
        auto app = Start([](CPreferenceSheet& sheet) {
            Click(sheet.FormatPage()->TimeBox());
            Click(sheet.FormatPage()->WrapButton(2));
            Click(sheet.FormatPage()->DelimiterButton(DelimiterSquareBrackets));
            // The Right key on the tab bar moves to the colour page.
            QTest::keyClick(sheet.Pages()->tabBar(), Qt::Key_Right);
            CPrefRoomSettings* page = sheet.ColorPage();
            page->StyleList()->setCurrentIndex(StyleNotice);
            Click(page->BoldBox());
            page->SizeSpin()->setValue(16);
        });
        ASSERT_TRUE(app->MainFrame()->Commands().Run(ID_EDIT_PREFERENCES));
        // A copy of the live settings taken right after OK; the checks that follow confirm OK
        // copied the changes in.
        expected = app->settings;
        EXPECT_EQ(expected.format.showTime, 1);
        EXPECT_EQ(expected.format.wrapBelow, 1);
        EXPECT_EQ(expected.format.delimiter, DelimiterSquareBrackets);
        EXPECT_EQ(expected.textStyles[StyleNotice].bold, 1);
        EXPECT_EQ(expected.textStyles[StyleNotice].pointSize, 16);
        // Nothing is written before the program ends.
        EXPECT_NE(StoredSettings(), expected.StoredForm());
        // ExitInstance is what writes the store, returning 0 on success.
        EXPECT_EQ(app->ExitInstance(), 0);
    }
    // Read after the first program is gone, so the bytes come from the store alone.
    const QByteArray stored = StoredSettings();
    EXPECT_EQ(stored, expected.StoredForm());
    // The bytes themselves: the nine format fields follow the away text.
    CSettingsReader reader(stored);
    CChatSettings read;
    ASSERT_TRUE(read.ReadFrom(reader));
    EXPECT_EQ(read.format.showTime, 1);
    EXPECT_EQ(read.format.sameLine, 0);
    EXPECT_EQ(read.format.wrapRight, 0);
    EXPECT_EQ(read.format.wrapBelow, 1);
    EXPECT_EQ(read.format.delimiter, DelimiterSquareBrackets);
    EXPECT_EQ(read.textStyles[StyleNotice].pointSize, 16);

    // The second start has no steps, so any sheet is rejected, and the settings it reads back must
    // equal those of the first run.
    auto again = Start();
    EXPECT_EQ(again->settings, expected);
}

} // namespace
