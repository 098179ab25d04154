#include "GabbexApp.h"

#include "AboutDlg.h"
#include "DesktopAlerts.h"
#include "LazyIconStyle.h"
#include "LinkOpener.h"
#include "MainFrame.h"

#include "chat/ChatParts.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/StoredSettings.h"

CGabbexApp* CGabbexApp::instance = nullptr;

namespace {

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    if (QCoreApplication::instance())
        return nullptr;
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlevox"));
    // No display name: the desktop would append it to every caption, and captions are exact.
    QApplication::setOrganizationName(QStringLiteral("Brevanto"));
    // The style the desktop picked, with the icons of seldom-seen buttons made on first use.
    QApplication::setStyle(new CLazyIconStyle(QApplication::style()));
    return app;
}

} // namespace

CGabbexApp::CGabbexApp(int& argc, char** argv) : ownApp(MakeApplication(argc, argv)) {
    instance = this;
}

CGabbexApp::~CGabbexApp() {
    frame.reset();
    if (instance == this)
        instance = nullptr;
}

int CGabbexApp::Run() {
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    // The view logs off while it is destroyed, before the settings are stored.
    alerts = nullptr;
    frame.reset();
    return ExitInstance();
}

bool CGabbexApp::InitInstance() {
    // Hosting controls, OLE, DDE and the profile of the original start-up have no counterpart
    // here: the control is a plain object and web pages go through the desktop.
    translation.BindTranslationServer(store);

    // The items get their names before the stored settings are read, so the names always come
    // from the string table.
    NameSettingsItems(settings);
    LoadSettings(settings, store);
    settingsLoaded = true;

    frame = std::make_unique<CMainFrame>();
    if (!frame->Create()) {
        frame.reset();
        return false;
    }
    InstallAppCommands();
    auto* view = new CGabbexView(settings, frame->Commands(), frame.get(), makeControl);
    frame->SetView(view);
    if (prompterScript)
        view->Prompter().SetScript(prompterScript);
    if (urlOpener)
        view->SetUrlOpener(urlOpener);
    // Messages translate through this application's binding.
    view->SetTranslation([client = &translation](std::int32_t direction, const std::string& text) {
        return client->GetTranslation(direction, text);
    });
    if (launchLink)
        CLinkOpener::Attach(*view, *launchLink);
    if (!view->Create()) {
        frame.reset();
        return false;
    }
    alerts = new CDesktopAlerts(*view, QDBusConnection::sessionBus());
    view->Chat().Alert().SetAttentionSink(
        [alerts = alerts](const CAttention& attention) { alerts->Announce(attention); });
    frame->UpdateCommandUI();
    frame->show();
    return true;
}

int CGabbexApp::ExitInstance() {
    if (settingsLoaded)
        StoreSettings(settings, store);
    return 0;
}

void CGabbexApp::InstallAppCommands() {
    CCommandTable& commands = frame->Commands();
    const auto always = [](CCmdUI& ui) { ui.Enable(true); };
    commands.SetUpdateRule(ID_APP_ABOUT, always);
    commands.SetHandler(ID_APP_ABOUT, [this] {
        CAboutDlg about(frame.get());
        frame->ActiveView()->Prompter().DoModal(about);
    });
    // The document holds nothing, so an opened file changes nothing.
    commands.SetUpdateRule(ID_FILE_OPEN, always);
    commands.SetHandler(ID_FILE_OPEN, [this] {
        frame->ActiveView()->Prompter().GetOpenFileName(QStringLiteral("Open"),
                                                        QStringLiteral("All Files (*.*)"));
    });
}
