// The translation server's request path on outside bytes: a connection of the real server
// (framing, bind and alter_context, requests in fragments, the Translate interface, the
// dispatcher and a phrase-table engine) reads the input from a loopback socket. The client end
// then closes, and the connection must end by itself: no crash, no hang, no leak.
#include "server/EngineSet.h"
#include "server/PhraseTableEngine.h"
#include "server/RpcConnection.h"
#include "server/TranslateInterface.h"
#include "server/TranslationDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "server request fuzzer: %s\n", what);
    std::abort();
}

bool Spin(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class Server {
public:
    Server() {
        static int argc = 1;
        static char name[] = "server_request_fuzzer";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        std::string error;
        std::shared_ptr<PhraseTableEngine> engine =
            PhraseTableEngine::parse("en-es\thello\thola\nes-en\thola\thello\n", error);
        if (!engine)
            Fail("the phrase table did not load");
        engines.use(engine, {0, 1});
        dispatcher = std::make_unique<TranslationDispatcher>(engines, 8, false);
        translate = std::make_unique<TranslateInterface>(*dispatcher, false);
        if (!listener.listen(QHostAddress::LocalHost, 0))
            Fail("cannot listen on 127.0.0.1");
    }

    void run(const QByteArray& input) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        if (!Spin([&] { return listener.hasPendingConnections(); }))
            Fail("the loopback connection did not arrive");
        RpcConnectionLimits limits;
        limits.idleTimeout = std::chrono::milliseconds(5000);
        auto* connection =
            new RpcConnection(listener.nextPendingConnection(), {translate.get()}, limits, 1);
        bool ended = false;
        QObject::connect(connection, &RpcConnection::finished, [&ended] { ended = true; });
        if (!Spin([&] { return client.state() == QAbstractSocket::ConnectedState; }))
            Fail("the client end did not connect");
        client.write(input);
        // Replies are read and thrown away, so the server never waits on a full socket.
        QObject::connect(&client, &QTcpSocket::readyRead, [&client] { client.readAll(); });
        Spin([&] { return client.bytesToWrite() == 0 || ended; });
        client.disconnectFromHost();
        if (!Spin([&] { return ended; }, 10000))
            Fail("the connection did not end after its client closed");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    EngineSet engines;
    std::unique_ptr<TranslationDispatcher> dispatcher;
    std::unique_ptr<TranslateInterface> translate;
    QTcpServer listener;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    server.run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
