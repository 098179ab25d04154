#pragma once

#include "app/IrcLink.h"

#include <QString>
#include <QStringList>

#include <optional>

// The client's command line, read before any window system is touched so that --help and
// --version work without a display: GNU options, Qt's own window-system options (passed on to
// Qt), and at most one irc:// or ircs:// link.
class CCommandLine {
public:
    enum class Action { Run, Help, Version, UsageError };

    // arguments without the program name.
    static CCommandLine Parse(const QStringList& arguments);

    static QString HelpText();
    static QString VersionText();
    static QString UsageLine();

    Action action = Action::Run;
    // What was wrong, for UsageError.
    QString error;
    std::optional<CIrcLink> link;

private:
    // Qt's options: true when name is one; takesValue tells whether the next word belongs to it.
    static bool IsQtOption(const QString& name, bool& takesValue);
};
