#pragma once

#include "app/GabbexDoc.h"
#include "app/GabbexView.h"
#include "app/IrcLink.h"
#include "display/QtColors.h"
#include "settings/ChatSettings.h"
#include "settings/RegistryStore.h"
#include "translation/TranslationClient.h"

#include <QApplication>

#include <memory>
#include <optional>

class CDesktopAlerts;
class CMainFrame;

// The application object: owns the event loop, the live chat settings and the translation
// binding for the whole run, and makes the one main window. It loads the settings at start-up
// and stores them at exit.
class CGabbexApp {
    // Declared first: the settings take their default colours from the running style.
    std::unique_ptr<QApplication> ownApp;

public:
    // Uses the running QApplication when there is one, else makes it from the command line.
    CGabbexApp(int& argc, char** argv);
    ~CGabbexApp();
    CGabbexApp(const CGabbexApp&) = delete;
    CGabbexApp& operator=(const CGabbexApp&) = delete;

    static CGabbexApp* Instance() { return instance; }

    // Start-up, the event loop until the main window closes, and shutdown; the exit code.
    int Run();
    // The start-up sequence; true when the main window exists.
    bool InitInstance();
    // The shutdown sequence: stores the settings when they were loaded; the exit code.
    int ExitInstance();

    // How the view makes its chat protocol control (tests make it fail or point it elsewhere).
    void SetControlFactory(CGabbexView::ControlFactory factory) {
        makeControl = std::move(factory);
    }

    // Answers the view's prompts from the start (tests of start-up failures).
    void SetPrompterScript(CPrompter::Script script) { prompterScript = std::move(script); }

    // Opens web and help pages in place of the desktop (tests).
    void SetUrlOpener(CGabbexView::UrlOpener opener) { urlOpener = std::move(opener); }

    // A link from the command line: its server in the first logon dialog, its room entered
    // once logged on (before InitInstance).
    void SetLaunchLink(const CIrcLink& link) { launchLink = link; }

    CMainFrame* MainFrame() const { return frame.get(); }
    // The desktop notifications and tray icon; they exist once the main window does.
    CDesktopAlerts* DesktopAlerts() const { return alerts; }
    CGabbexDoc& Document() { return document; }
    CTranslationClient& Translation() { return translation; }

    CChatSettings settings{SystemWindowColor()};

private:
    void InstallAppCommands();

    static CGabbexApp* instance;
    CRegistryStore store;
    CTranslationClient translation;
    CGabbexDoc document;
    CGabbexView::ControlFactory makeControl;
    CPrompter::Script prompterScript;
    CGabbexView::UrlOpener urlOpener;
    std::unique_ptr<CMainFrame> frame;
    std::optional<CIrcLink> launchLink;
    // Owned by the view.
    CDesktopAlerts* alerts = nullptr;
    // Whether the settings came from the store: only then may they be written back, or a start
    // that failed early would replace the user's settings with defaults.
    bool settingsLoaded = false;
};
