#pragma once

#include "ConnectionWriter.h"
#include "RpcInterface.h"

#include "translation/rpc/Pdu.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RpcConnectionLimits {
    std::chrono::milliseconds idleTimeout{120'000};
    size_t maxRequestSize = 65536;
    uint16_t maxFragment = 4280; // offered for both directions in bind_ack
};

// The server side of one connection-oriented DCE RPC association: bind and alter_context
// make presentation contexts for the interfaces the listener offers; requests (in one or more
// fragments) go to the interface of their context, one call at a time; replies go back in
// fragments of the negotiated size, written by whichever thread has the answer. Anything
// malformed or oversize closes this connection only, with one line in the log. The object
// deletes itself when the connection ends.
class RpcConnection : public QObject {
    Q_OBJECT
public:
    RpcConnection(QTcpSocket* socket, std::vector<RpcInterface*> interfaces,
                  RpcConnectionLimits limits, uint32_t assocGroupId, QObject* parent = nullptr);
    ~RpcConnection() override;

    // Ends the connection (server shutdown).
    void close();

signals:
    void finished();

private:
    void onReadyRead();
    void processBuffer();
    void handle(const rpc::Pdu& pdu);
    void handleBind(const rpc::Pdu& pdu);
    void handleRequest(const rpc::Pdu& pdu);
    void dispatchCall();
    // Back on this thread once a call's reply is written: the next request may go.
    void callDone(bool answered);
    void sendFault(uint32_t callId, uint16_t contextId, uint32_t status, bool didNotExecute);
    void send(const rpc::Pdu& pdu);
    void fail(const QString& reason);
    void endWriting();
    void restartIdleTimer();
    void onIdle();
    // Whether a call is still out; a request read meanwhile waits in the buffer.
    bool callPending();

    struct PendingCall {
        uint32_t callId = 0;
        uint16_t contextId = 0;
        uint16_t opnum = 0;
        rpc::DataRepresentation drep;
        std::vector<uint8_t> stub;
    };

    QPointer<QTcpSocket> socket;
    const std::vector<RpcInterface*> interfaces;
    const RpcConnectionLimits limits;
    const uint32_t assocGroupId;
    const QString peer;
    QTimer idleTimer;
    QByteArray buffer;
    bool bound = false;
    bool busy = false; // a call is with its interface; later PDUs wait in the buffer
    bool closing = false;
    uint16_t xmitFrag = rpc::minimumFragmentSize;
    uint16_t recvFrag = rpc::minimumFragmentSize;
    std::map<uint16_t, RpcInterface*> contexts;
    std::optional<PendingCall> pending;
    std::shared_ptr<ConnectionWriter> writer;
};
