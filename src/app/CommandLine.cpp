/*
 * Parses the client's arguments without a Qt application object. Help and version end parsing at
 * once. Qt's window-system options are checked against a fixed table and skipped together with
 * their values. Any other word must be the single irc or ircs link. The first problem found ends
 * parsing with a UsageError result that carries a message.
 */
#include "CommandLine.h"

#include <QCoreApplication>

#include <array>

namespace {

struct QtOption {
    const char* name;
    bool takesValue;
};

// What QGuiApplication and QApplication take from the command line themselves.
constexpr std::array kQtOptions = {
    QtOption{"platform", true},      QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true}, QtOption{"plugin", true},
    QtOption{"qmljsdebugger", true}, QtOption{"qwindowgeometry", true},
    QtOption{"geometry", true},      QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true},  QtOption{"title", true},
    QtOption{"display", true},       QtOption{"style", true},
    QtOption{"stylesheet", true},    QtOption{"session", true},
    QtOption{"reverse", false},      QtOption{"nograb", false},
    QtOption{"dograb", false},       QtOption{"sync", false},
    QtOption{"widgetcount", false},
};

CCommandLine UsageError(const QString& error) {
    CCommandLine line;
    line.action = CCommandLine::Action::UsageError;
    line.error = error;
    return line;
}

} // namespace

bool CCommandLine::IsQtOption(const QString& name, bool& takesValue) {
    // A linear search in which names match exactly and case-sensitively.
    for (const QtOption& option : kQtOptions) {
        if (name == QLatin1String(option.name)) {
            takesValue = option.takesValue;
            return true;
        }
    }
    return false;
}

CCommandLine CCommandLine::Parse(const QStringList& arguments) {
    CCommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // After "--" every word, even one that starts with a dash, is taken as a link.
        if (!optionsEnded && word == u"--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is not an option, so it goes on to be parsed as a link.
        if (!optionsEnded && word.startsWith(u'-') && word.size() > 1) {
            // Parsing returns at the first of these it meets, so later arguments go unchecked:
            // "--help --bogus" still prints the help.
            if (word == u"--help" || word == u"-h") {
                line.action = Action::Help;
                return line;
            }
            if (word == u"--version") {
                line.action = Action::Version;
                return line;
            }
            // Qt reads its options with one dash or two, and some as name=value.
            QString name = word.mid(word.startsWith(u"--") ? 2 : 1);
            const bool inlineValue = name.contains(u'=');
            // "--platform=xcb" gives the name "platform" with its value inline. "-platform xcb"
            // gives the same name, and the next word is skipped as its value. An inline value on
            // an option that takes none, such as "-reverse=1", is accepted.
            name = name.section(u'=', 0, 0);
            bool takesValue = false;
            if (!IsQtOption(name, takesValue))
                return UsageError(QStringLiteral("unrecognized option '%1'").arg(word));
            // ++i consumes the value word. When "-style" is the last argument it has no value and
            // is refused.
            if (takesValue && !inlineValue && ++i >= arguments.size())
                return UsageError(QStringLiteral("option '%1' requires an argument").arg(word));
            continue;
        }
        // A second non-option word is refused whether or not it would parse as a link.
        if (line.link)
            return UsageError(QStringLiteral("only one link may be given: '%1'").arg(word));
        line.link = CIrcLink::Parse(word);
        if (!line.link)
            return UsageError(
                QStringLiteral("not an irc:// or ircs:// address with a server: '%1'").arg(word));
    }
    return line;
}

QString CCommandLine::UsageLine() {
    return QStringLiteral("Usage: parlevox [OPTION]... [irc://SERVER[:PORT]/ROOM]\n");
}

QString CCommandLine::HelpText() {
    return UsageLine() +
           QStringLiteral(
               "Chat on IRC and IRCX servers, with every line translated between the language you\n"
               "type in, the one you read in and the one the room speaks.\n"
               "\n"
               "With an irc:// or ircs:// link, the logon dialog opens preset to that server "
               "(ircs:\n"
               "over TLS) and the named room is entered once you are logged on.\n"
               "\n"
               "  -h, --help        display this help and exit\n"
               "      --version     output version information and exit\n"
               "\n"
               "Qt's window-system options (-platform NAME, -display DISPLAY, -style STYLE, ...) "
               "are\n"
               "accepted as well.\n"
               "\n"
               "Settings are kept in $XDG_CONFIG_HOME/Brevanto (~/.config/Brevanto by default).\n"
               "Exit status is 0 on success, 1 when the program could not start, 2 for a wrong\n"
               "command line.\n");
}

QString CCommandLine::VersionText() {
    return QStringLiteral("parlevox (Parlevox) %1\n").arg(QStringLiteral(PARLEVOX_VERSION));
}
