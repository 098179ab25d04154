#include "app/CommandLine.h"
#include "app/DesktopNotifier.h"
#include "app/DisplayWait.h"
#include "app/GabbexApp.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Before the application object: --help and --version must work without a display.
    const CCommandLine line = CCommandLine::Parse(arguments);
    switch (line.action) {
    case CCommandLine::Action::Help:
        std::fputs(qPrintable(CCommandLine::HelpText()), stdout);
        return 0;
    case CCommandLine::Action::Version:
        std::fputs(qPrintable(CCommandLine::VersionText()), stdout);
        return 0;
    case CCommandLine::Action::UsageError:
        std::fprintf(stderr, "parlevox: %s\n%sTry 'parlevox --help' for more information.\n",
                     qPrintable(line.error), qPrintable(CCommandLine::UsageLine()));
        return 2;
    case CCommandLine::Action::Run:
        break;
    }
    // An X server that is starting or resetting would make the platform plugin abort.
    CDisplayWait display(arguments);
    if (!display.Ready()) {
        std::fprintf(stderr, "parlevox: %s\n", qPrintable(display.Error()));
        return 1;
    }
    CGabbexApp app(argc, argv);
    display.Release();
    // The desktop matches the window to its desktop entry, and with it the icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(CDesktopNotifier::kDesktopEntry));
    if (line.link)
        app.SetLaunchLink(*line.link);
    return app.Run();
}
