#include "EngineSet.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "SignalWatcher.h"
#include "TranslationServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("parlevox-translation-server");
    QCoreApplication::setApplicationVersion(PROJECT_VERSION_TEXT);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Translation server for Parlevox (DCE/RPC TranslationService)");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({"config", "Read settings from <file>.", "file"});
    parser.addOption({"port", "Serve translations on TCP <port> (0: any free port).", "port"});
    parser.addOption(
        {"mapper-port", "Run the endpoint mapper on TCP <port> (0: any free port).", "port"});
    parser.addOption({"listen", "Listen on <address> only (default: every address).", "address"});
    parser.process(app);

    ServerConfig config;
    std::string error;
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
    std::fflush(stdout);

    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &app, [&](int number) {
        qCInfo(lcServer) << "signal" << number << "- shutting down";
        server.stop();
        app.quit();
    });
    return app.exec();
}
