/*
 * Serves one connection-oriented DCE RPC connection over TCP. Bytes collect in a buffer and
 * complete fragments are decoded one at a time. Binds negotiate fragment sizes and map
 * presentation contexts to interfaces, and request fragments are joined into one call for the
 * interface bound to its context. While a call is out, processBuffer leaves later PDUs in the
 * buffer until callDone resumes it. Replies are encoded by encodeOutcome and written through the
 * shared ConnectionWriter from whichever thread the interface answers on.
 */
#include "RpcConnection.h"

#include "ServerLog.h"

#include "translation/rpc/RpcStatus.h"

#include <QThread>

#include <algorithm>

namespace {

bool offers(const RpcInterface& interface, const rpc::SyntaxId& asked) {
    const rpc::SyntaxId served = interface.syntax();
    return asked.uuid == served.uuid && asked.versionMajor == served.versionMajor &&
           asked.versionMinor <= served.versionMinor;
}

// The smaller of the two sizes, raised to the protocol minimum: 65535 offered against 4096 ours
// gives 4096.
uint16_t negotiate(uint16_t offered, uint16_t ours) {
    return std::max(rpc::minimumFragmentSize, std::min(offered, ours));
}

rpc::Pdu faultPdu(uint32_t callId, uint16_t contextId, uint32_t status, bool didNotExecute) {
    rpc::Pdu pdu;
    pdu.header.type = rpc::PduType::Fault;
    pdu.header.callId = callId;
    pdu.header.flags =
        rpc::PfcFirstFrag | rpc::PfcLastFrag | (didNotExecute ? rpc::PfcDidNotExecute : 0);
    rpc::FaultBody body;
    body.contextId = contextId;
    body.status = status;
    pdu.body = body;
    return pdu;
}

// The whole answer to a call, every fragment in order, or nothing when it cannot be encoded.
// Touches no connection state, so any thread may build it.
std::vector<uint8_t> encodeOutcome(uint32_t callId, uint16_t contextId, const RpcOutcome& outcome,
                                   uint16_t xmitFrag) {
    if (outcome.fault) {
        // Only a range fault or an unknown-interface fault marks the call as not executed.
        const bool notRun = outcome.faultStatus == rpc::nca::opRangeError ||
                            outcome.faultStatus == rpc::nca::unknownInterface;
        return rpc::encodePdu(faultPdu(callId, contextId, outcome.faultStatus, notRun));
    }
    // Every fragment but the last carries a multiple of 8 bytes of stub data.
    const size_t room = (size_t(xmitFrag) - rpc::responseHeaderSize) & ~size_t(7);
    std::vector<uint8_t> all;
    size_t offset = 0;
    // A do-while, so an empty stub still yields one fragment flagged both first and last.
    do {
        const size_t chunk = std::min(room, outcome.stub.size() - offset);
        rpc::Pdu pdu;
        pdu.header.type = rpc::PduType::Response;
        pdu.header.callId = callId;
        pdu.header.flags = (offset == 0 ? rpc::PfcFirstFrag : 0) |
                           (offset + chunk == outcome.stub.size() ? rpc::PfcLastFrag : 0);
        rpc::ResponseBody body;
        // allocHint gives the stub bytes that remain from this fragment to the end.
        body.allocHint = uint32_t(outcome.stub.size() - offset);
        body.contextId = contextId;
        body.stub.assign(outcome.stub.begin() + offset, outcome.stub.begin() + offset + chunk);
        pdu.body = std::move(body);
        const std::vector<uint8_t> bytes = rpc::encodePdu(pdu);
        // One fragment that cannot be encoded drops the whole answer; an empty result means the
        // call is unanswerable.
        if (bytes.empty())
            return {};
        all.insert(all.end(), bytes.begin(), bytes.end());
        offset += chunk;
    } while (offset < outcome.stub.size());
    return all;
}

} // namespace

RpcConnection::RpcConnection(QTcpSocket* socket, std::vector<RpcInterface*> interfaces,
                             RpcConnectionLimits limits, uint32_t assocGroupId, QObject* parent)
    : QObject(parent), socket(socket), interfaces(std::move(interfaces)), limits(limits),
      assocGroupId(assocGroupId),
      peer(socket->peerAddress().toString() + ":" + QString::number(socket->peerPort())) {
    // Parenting the socket to the connection means it is deleted together with the connection.
    socket->setParent(this);
    // Replies go out in one write per fragment; Nagle would hold back a last short fragment
    // until the client acknowledges the one before.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    writer = std::make_shared<ConnectionWriter>(this, socket->socketDescriptor());
    connect(socket, &QTcpSocket::readyRead, this, &RpcConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // Logged only when this side did not close and a half-received request or partial PDU was
        // still held.
        if (!closing && (pending || !buffer.isEmpty()))
            qCInfo(lcServer).noquote() << peer << "disconnected in the middle of a request or PDU";
        closing = true;
        endWriting();
        emit finished();
        deleteLater();
    });
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, &RpcConnection::onIdle);
    restartIdleTimer();
    if (!writer->isOpen()) {
        fail("could not be served (no descriptor left to answer through)");
        return;
    }
    // Bytes that arrived before readyRead was connected are read at once.
    onReadyRead();
}

RpcConnection::~RpcConnection() {
    endWriting();
}

void RpcConnection::endWriting() {
    // Before the socket closes: the writer's own descriptor would otherwise keep it open.
    if (writer)
        writer->close();
}

void RpcConnection::close() {
    closing = true;
    endWriting();
    if (socket)
        socket->abort();
}

void RpcConnection::restartIdleTimer() {
    idleTimer.start(limits.idleTimeout);
}

void RpcConnection::onIdle() {
    // Time with a call out is never idle time, and a call's end counts like a request: a call
    // that ends on a worker's thread does not touch the timer itself.
    if (writer->callOut(false)) {
        // A call still out restarts the full timeout instead of failing the connection.
        restartIdleTimer();
        return;
    }
    // After a call that ended on a worker thread, the timer waits only for what remains: with a 60
    // s timeout and a call that ended 45 s ago, 15 s more, rounded up to whole milliseconds.
    const auto sinceCall = ConnectionWriter::Clock::now() - writer->lastCallEnd();
    if (sinceCall < limits.idleTimeout) {
        idleTimer.start(
            std::chrono::ceil<std::chrono::milliseconds>(limits.idleTimeout - sinceCall));
        return;
    }
    fail(QString("nothing complete received for %1 s")
             .arg(double(limits.idleTimeout.count()) / 1000));
}

bool RpcConnection::callPending() {
    if (!busy)
        return false;
    if (writer->callOut(!buffer.isEmpty()))
        return true;
    busy = false; // ended on a worker's thread, which left the rest to this one
    return false;
}

void RpcConnection::fail(const QString& reason) {
    if (closing)
        return;
    qCInfo(lcServer).noquote() << peer << reason << "- connection closed";
    // closing is set before abort, so the disconnected handler that abort may trigger does not log
    // a second message.
    closing = true;
    idleTimer.stop();
    buffer.clear();
    endWriting();
    if (socket)
        socket->abort();
}

void RpcConnection::onReadyRead() {
    if (closing || !socket)
        return;
    buffer += socket->readAll();
    // While a call is out, a client may send at most one more request's worth ahead.
    if (size_t(buffer.size()) > limits.maxRequestSize + 2 * 65536) {
        fail("sent too much without waiting for replies");
        return;
    }
    processBuffer();
}

void RpcConnection::processBuffer() {
    // A full header is needed before the fragment length can be read.
    while (!closing && !callPending() && buffer.size() >= qsizetype(rpc::pduHeaderSize)) {
        const auto bytes =
            std::span(reinterpret_cast<const uint8_t*>(buffer.constData()), size_t(buffer.size()));
        const auto length = rpc::peekFragmentLength(bytes.first(rpc::pduHeaderSize));
        if (!length) {
            fail("sent something that is not a DCE RPC v5 PDU");
            return;
        }
        if (*length > std::max(recvFrag, limits.maxFragment)) {
            fail(QString("sent a %1-byte fragment, more than the %2 agreed")
                     .arg(*length)
                     .arg(std::max(recvFrag, limits.maxFragment)));
            return;
        }
        // An incomplete fragment waits in the buffer for more bytes.
        if (bytes.size() < *length)
            return;
        std::string error;
        const auto pdu = rpc::decodePdu(bytes.first(*length), &error);
        // The fragment is taken out of the buffer before it is checked, even when it turns out
        // malformed.
        buffer.remove(0, *length);
        if (!pdu) {
            fail(QString("sent a malformed PDU (%1)").arg(QString::fromStdString(error)));
            return;
        }
        // Only a complete, well-formed PDU counts as activity for the idle timer.
        restartIdleTimer();
        handle(*pdu);
    }
}

void RpcConnection::handle(const rpc::Pdu& pdu) {
    switch (pdu.header.type) {
    case rpc::PduType::Bind:
    case rpc::PduType::AlterContext:
        handleBind(pdu);
        return;
    case rpc::PduType::Request:
        handleRequest(pdu);
        return;
    case rpc::PduType::Orphaned:
        // An orphaned PDU drops a half-received request with the same call id; a call already
        // dispatched goes on.
        if (pending && pending->callId == pdu.header.callId)
            pending.reset();
        return;
    case rpc::PduType::CoCancel:
    case rpc::PduType::Shutdown:
        return;
    default:
        fail(QString("sent a PDU of type %1, which a client does not send")
                 .arg(int(pdu.header.type)));
        return;
    }
}

void RpcConnection::handleBind(const rpc::Pdu& pdu) {
    const auto* body = std::get_if<rpc::BindBody>(&pdu.body);
    if (!body) {
        fail("sent a bind without its body");
        return;
    }
    const bool isBind = pdu.header.type == rpc::PduType::Bind;
    // Sizes are negotiated only on a bind, and alter-context reuses them. xmitFrag bounds what
    // this side sends, so it comes from the client's receive size.
    if (isBind) {
        xmitFrag = negotiate(body->maxRecvFrag, limits.maxFragment);
        recvFrag = negotiate(body->maxXmitFrag, limits.maxFragment);
    }
    rpc::BindAckBody ack;
    ack.maxXmitFrag = xmitFrag;
    ack.maxRecvFrag = recvFrag;
    // A client that sends 0 joins the group id this connection was given.
    ack.assocGroupId = body->assocGroupId != 0 ? body->assocGroupId : assocGroupId;
    if (isBind && socket)
        ack.secondaryAddress = std::to_string(socket->localPort());
    // A context is rejected for its abstract syntax unless some interface offers it, then rejected
    // for transfer syntax unless NDR was proposed. Only an accepted context is entered into
    // contexts, replacing any earlier interface under that id.
    for (const rpc::PresentationContext& context : body->contexts) {
        rpc::ContextResult result;
        result.result = rpc::ProviderRejection;
        result.reason = rpc::AbstractSyntaxNotSupported;
        for (RpcInterface* interface : interfaces) {
            if (!offers(*interface, context.abstractSyntax))
                continue;
            result.reason = rpc::TransferSyntaxesNotSupported;
            const auto& syntaxes = context.transferSyntaxes;
            if (std::find(syntaxes.begin(), syntaxes.end(), rpc::ndrTransferSyntax()) !=
                syntaxes.end()) {
                result = {rpc::Acceptance, rpc::ReasonNotSpecified, rpc::ndrTransferSyntax()};
                contexts[context.contextId] = interface;
            }
            // The first interface that offers the abstract syntax decides, whether or not NDR was
            // proposed.
            break;
        }
        ack.results.push_back(result);
    }
    // Any bind allows requests afterwards, even one with every context rejected; a call on a
    // rejected context then gets a fault.
    bound = true;
    rpc::Pdu reply;
    reply.header.type = isBind ? rpc::PduType::BindAck : rpc::PduType::AlterContextResp;
    reply.header.callId = pdu.header.callId;
    reply.body = ack;
    send(reply);
}

void RpcConnection::handleRequest(const rpc::Pdu& pdu) {
    const auto* body = std::get_if<rpc::RequestBody>(&pdu.body);
    if (!body || !bound) {
        fail("sent a request before binding");
        return;
    }
    // A new first fragment while a call is pending, or a later fragment with another call id, ends
    // the connection.
    const bool first = pdu.header.flags & rpc::PfcFirstFrag;
    if (first) {
        if (pending) {
            fail("started a new request before finishing the last one");
            return;
        }
        pending = PendingCall{pdu.header.callId, body->contextId, body->opnum, pdu.header.drep, {}};
    } else if (!pending || pending->callId != pdu.header.callId) {
        fail("sent a request fragment that belongs to no request");
        return;
    }
    // The check covers the joined stub, so many small fragments cannot get past maxRequestSize.
    if (pending->stub.size() + body->stub.size() > limits.maxRequestSize) {
        fail(QString("sent a request larger than %1 bytes").arg(limits.maxRequestSize));
        return;
    }
    pending->stub.insert(pending->stub.end(), body->stub.begin(), body->stub.end());
    if (pdu.header.flags & rpc::PfcLastFrag)
        dispatchCall();
}

void RpcConnection::dispatchCall() {
    // pending is cleared before dispatch, so the next call's first fragment is accepted.
    PendingCall call = std::move(*pending);
    pending.reset();
    const auto context = contexts.find(call.contextId);
    if (context == contexts.end()) {
        sendFault(call.callId, call.contextId, rpc::nca::unknownInterface, true);
        return;
    }
    RpcCall rpcCall{call.opnum, std::move(call.stub), call.drep,
                    socket ? socket->localAddress() : QHostAddress(), peer.toStdString()};
    // busy halts processBuffer until the call ends.
    busy = true;
    writer->beginCall();
    QThread* home = thread();
    // Fragment size and ids are captured by value, so a later bind that changes xmitFrag does not
    // change this call's fragments.
    context->second->invoke(rpcCall, [this, home, writer = writer, fragment = xmitFrag,
                                      callId = call.callId,
                                      contextId = call.contextId](RpcOutcome outcome) {
        const std::vector<uint8_t> bytes = encodeOutcome(callId, contextId, outcome, fragment);
        if (QThread::currentThread() == home) {
            // An open writer means this connection still stands (it closes it when it ends).
            if (!writer->isOpen())
                return;
            writer->endCall(bytes, {});
            // Empty bytes mean encoding failed, and callDone then fails the connection.
            callDone(!bytes.empty());
            return;
        }
        // On an engine's thread: the reply goes out from here at once, and this connection's
        // thread hears of it only when a request waits behind it.
        writer->endCall(bytes, [this] { callDone(true); });
        // An unencodable reply is posted back to this connection's thread, where callDone fails
        // the connection.
        if (bytes.empty())
            writer->post([this] { callDone(false); });
    });
}

void RpcConnection::callDone(bool answered) {
    if (closing)
        return;
    if (!answered) {
        fail("could not be answered (reply too large)");
        return;
    }
    // Whether a call is out is asked afresh: a resume posted for an earlier call may arrive
    // when the next one is already out.
    if (!callPending())
        restartIdleTimer();
    // Requests that waited during the call are handled now.
    processBuffer();
}

void RpcConnection::sendFault(uint32_t callId, uint16_t contextId, uint32_t status,
                              bool didNotExecute) {
    send(faultPdu(callId, contextId, status, didNotExecute));
}

void RpcConnection::send(const rpc::Pdu& pdu) {
    const std::vector<uint8_t> bytes = rpc::encodePdu(pdu);
    // A bind ack or fault that cannot be encoded ends the connection instead of leaving the client
    // waiting.
    if (bytes.empty()) {
        fail("could not be answered (reply too large)");
        return;
    }
    writer->write(bytes);
}
