/*
 * Runs the translation server. It reads the command line, loads the configuration file and lets
 * the options override it, builds the engines and starts listening. It then prints the chosen
 * ports and the served directions and runs the Qt event loop until a termination signal stops the
 * server. Exit status follows the help text: 0 for help, version or a signalled stop, 2 for
 * command-line, configuration or engine errors, and 1 when the ports cannot be opened.
 */
#include "EngineSet.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "SignalWatcher.h"
#include "TranslationServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char kUsage[] = "Usage: parlevox-translation-server [OPTION]...\n";
const char kHelp[] =
    "Serve translations to Parlevox clients over DCE/RPC (TranslationService), with Apertium,\n"
    "a phrase table or a LibreTranslate service as the engine of each direction.\n"
    "\n"
    "      --config=FILE          read settings from FILE (see the example configuration)\n"
    "      --port=PORT            serve translations on TCP PORT (0: any free port)\n"
    "      --mapper-port=PORT     run the endpoint mapper on TCP PORT (0: any free port)\n"
    "      --listen=ADDRESS       listen on ADDRESS only (default: every address)\n"
    "  -h, --help                 display this help and exit\n"
    "      --version              output version information and exit\n"
    "\n"
    "The options override the settings of the configuration file. The server runs until it\n"
    "gets SIGTERM or SIGINT. Exit status is 0 after such a stop, 1 when the ports cannot be\n"
    "opened, 2 for a wrong command line, configuration or engine setup.\n";

// Leaves port untouched when the option is absent, so the configured value stands. "0" is accepted
// and means any free port; "70000" or "abc" prints a message and fails.
bool portOption(const QCommandLineParser& parser, const QString& name, uint16_t& port) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    if (!ok || value > 65535) {
        std::fprintf(stderr, "parlevox-translation-server: --%s wants a port from 0 to 65535\n",
                     qPrintable(name));
        return false;
    }
    port = uint16_t(value);
    return true;
}

// Each connection takes two descriptors (the socket and the one replies are written through),
// and the usual soft limit of 1024 would run out before the connection limit is reached.
void raiseDescriptorLimit() {
    rlimit limit{};
    // Raises only the soft limit, up to the hard one. A failure is ignored, and the server runs
    // with the old limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Ignored so that writing to a connection the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("parlevox-translation-server");
    QCoreApplication::setApplicationVersion(PROJECT_VERSION_TEXT);

    QCommandLineParser parser;
    parser.addOption({{"h", "help"}, "help"});
    parser.addOption({"version", "version"});
    parser.addOption({"config", "config", "file"});
    parser.addOption({"port", "port", "port"});
    parser.addOption({"mapper-port", "mapper-port", "port"});
    parser.addOption({"listen", "listen", "address"});
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr,
                     "parlevox-translation-server: %s\n%s"
                     "Try 'parlevox-translation-server --help' for more information.\n",
                     qPrintable(parser.errorText()), kUsage);
        return 2;
    }
    // Help is checked before version, so when both are given only the help is printed.
    if (parser.isSet("help")) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (parser.isSet("version")) {
        std::printf("parlevox-translation-server (Parlevox) %s\n", PROJECT_VERSION_TEXT);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "parlevox-translation-server: unexpected argument '%s'\n%s"
                     "Try 'parlevox-translation-server --help' for more information.\n",
                     qPrintable(parser.positionalArguments().constFirst()), kUsage);
        return 2;
    }

    ServerConfig config;
    std::string error;
    // Without --config the ServerConfig defaults are used. The options below are applied
    // afterwards, so they win over the file.
    if (parser.isSet("config") &&
        !ServerConfig::load(parser.value("config").toStdString(), config, error)) {
        std::fprintf(stderr, "parlevox-translation-server: %s\n", error.c_str());
        return 2;
    }
    if (!portOption(parser, "port", config.port) ||
        !portOption(parser, "mapper-port", config.mapperPort))
        return 2;
    if (parser.isSet("listen"))
        config.listenAddress = parser.value("listen").toStdString();

    EngineSet engines;
    if (!engines.build(config, error)) {
        std::fprintf(stderr, "parlevox-translation-server: %s\n", error.c_str());
        return 2;
    }
    TranslationServer server(config, engines);
    if (!server.start(error)) {
        std::fprintf(stderr, "parlevox-translation-server: %s\n", error.c_str());
        return 1;
    }
    // Scripts and tests read the ports from these lines when they asked for port 0.
    std::printf("translation service on port %u\nendpoint mapper on port %u\n",
                server.servicePort(), server.mapperPort());
    std::printf("serving: %s\nnot served: %s\n", engines.servedSummary().c_str(),
                engines.unservedSummary().c_str());
    // Flushed because stdout may be a pipe, and the lines would otherwise sit in its buffer while
    // the server runs.
    std::fflush(stdout);

    SignalWatcher watcher;
    // The server is stopped, which closes the ports and joins the workers, before the event loop
    // is asked to quit.
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &app, [&](int number) {
        qCInfo(lcServer) << "signal" << number << "- shutting down";
        server.stop();
        app.quit();
    });
    return app.exec();
}
