#pragma once

#include "EndpointMapperInterface.h"
#include "EngineSet.h"
#include "RpcListener.h"
#include "ServerConfig.h"
#include "TranslateInterface.h"
#include "TranslationDispatcher.h"

#include <QObject>

#include <memory>
#include <string>

// parlevox-translation-server: the TranslationService on its port, the endpoint mapper on
// its own, and the engine workers behind them.
class TranslationServer : public QObject {
public:
    TranslationServer(const ServerConfig& config, const EngineSet& engines,
                      QObject* parent = nullptr);
    ~TranslationServer() override;

    // Listens on both ports. False with a reason when a port cannot be had.
    bool start(std::string& error);
    // Closes both ports and every connection, and stops the engine workers.
    void stop();

    uint16_t servicePort() const { return service.port(); }
    uint16_t mapperPort() const { return mapper.port(); }
    size_t connectionCount() const;

private:
    const ServerConfig config;
    TranslationDispatcher dispatcher;
    TranslateInterface translate;
    EndpointMapperInterface endpointMapper;
    RpcListener service;
    RpcListener mapper;
};
