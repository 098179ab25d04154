/*
 * Assembles the server: a dispatcher of engine workers, the Translate interface on top of it and
 * an endpoint mapper, served by two listeners that share the same connection limits. start opens
 * the service port and then the mapper port. stop closes both before it stops the workers, so no
 * new calls reach a stopping dispatcher.
 */
#include "TranslationServer.h"

#include "translation/rpc/TranslateStub.h"

namespace {

RpcConnectionLimits limitsOf(const ServerConfig& config) {
    RpcConnectionLimits limits;
    limits.idleTimeout = config.idleTimeout;
    limits.maxRequestSize = config.maxRequestSize;
    return limits;
}

} // namespace

// Members are built in declaration order. The mapper's port callback reads service only when it is
// called, which is after service has been built.
TranslationServer::TranslationServer(const ServerConfig& config, const EngineSet& engines,
                                     QObject* parent)
    : QObject(parent), config(config), dispatcher(engines, config.queueLimit, config.warmUp),
      translate(dispatcher, config.logTexts),
      endpointMapper(translationServiceInterface(), [this] { return service.port(); }),
      // The service port answers ept_map too, for clients that ask the service itself.
      service({&translate, &endpointMapper}, limitsOf(config), config.maxConnections,
              config.maxConnectionsPerAddress),
      mapper({&endpointMapper}, limitsOf(config), config.maxConnections,
             config.maxConnectionsPerAddress) {}

TranslationServer::~TranslationServer() {
    stop();
}

bool TranslationServer::start(std::string& error) {
    QHostAddress address(QHostAddress::Any);
    // Only the literal "any" keeps the wildcard address; any other string must parse as an
    // address.
    if (config.listenAddress != "any" &&
        !address.setAddress(QString::fromStdString(config.listenAddress))) {
        error = "listen: \"" + config.listenAddress + "\" is not an address";
        return false;
    }
    QString reason;
    if (!service.listen(address, config.port, reason)) {
        error = "service port " + std::to_string(config.port) + ": " + reason.toStdString();
        return false;
    }
    if (!mapper.listen(address, config.mapperPort, reason)) {
        error = "endpoint mapper port " + std::to_string(config.mapperPort) + ": " +
                reason.toStdString();
        // Closes the service port again, so a failed start leaves neither port open.
        service.close();
        return false;
    }
    return true;
}

void TranslationServer::stop() {
    service.close();
    mapper.close();
    dispatcher.stop();
}

size_t TranslationServer::connectionCount() const {
    return service.connectionCount() + mapper.connectionCount();
}
