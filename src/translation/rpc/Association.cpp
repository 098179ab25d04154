/*
 * Runs a client association of connection-oriented DCE RPC over one TCP connection. open connects
 * and then binds; bind agrees on the presentation context and the fragment size; call splits a
 * request into fragments of that size and reassembles the reply. bind and call take call IDs from
 * one counter and reject any reply whose call ID differs. Failures after which the connection's
 * state is unknown go through fail, which closes the connection, so isUsable turns false and later
 * calls return callFailed.
 */
#include "Association.h"

#include "RpcLog.h"
#include "RpcStatus.h"

#include <algorithm>

namespace rpc {

namespace {

// Congestion and local limits come out as serverTooBusy, so they can be told apart from a server
// that refuses the association for other reasons.
uint32_t statusFromBindNak(uint16_t reason) {
    switch (reason) {
    case NakTemporaryCongestion:
    case NakLocalLimitExceeded:
        return status::serverTooBusy;
    case NakProtocolVersionNotSupported:
        return status::protocolError;
    default:
        return status::serverUnavailable;
    }
}

// An accepted context still fails unless the server chose the NDR transfer syntax; a rejection is
// mapped by its reason.
uint32_t statusFromContextResult(const ContextResult& result) {
    if (result.result == Acceptance)
        return result.transferSyntax == ndrTransferSyntax() ? status::ok
                                                            : status::unsupportedTransferSyntax;
    switch (result.reason) {
    case AbstractSyntaxNotSupported:
        return status::unknownInterface;
    case TransferSyntaxesNotSupported:
        return status::unsupportedTransferSyntax;
    case LocalLimitExceeded:
        return status::serverTooBusy;
    default:
        return status::callFailed;
    }
}

} // namespace

uint32_t Association::fail(uint32_t status) {
    connection.close();
    return status;
}

// An empty encoding means the PDU could not be built; send errors are returned as they are and the
// callers close the connection.
uint32_t Association::sendPdu(const Pdu& pdu, TcpConnection::Clock::time_point deadline) {
    const std::vector<uint8_t> bytes = encodePdu(pdu);
    if (bytes.empty())
        return fail(status::protocolError);
    return connection.sendAll(bytes, deadline);
}

// Reads the fixed header first to learn the fragment length, then the rest of the fragment into
// the same buffer, so the decoder sees one whole PDU.
uint32_t Association::receivePdu(Pdu& pdu, TcpConnection::Clock::time_point deadline) {
    std::vector<uint8_t> bytes(pduHeaderSize);
    if (const uint32_t result = connection.receiveExact(bytes, deadline))
        return result;
    const auto length = peekFragmentLength(bytes);
    if (!length)
        return fail(status::protocolError);
    bytes.resize(*length);
    if (const uint32_t result =
            connection.receiveExact(std::span(bytes).subspan(pduHeaderSize), deadline))
        return result;
    std::string error;
    auto decoded = decodePdu(bytes, &error);
    if (!decoded) {
        qCWarning(lcRpc) << "malformed PDU from the RPC server:" << error.c_str();
        return fail(status::protocolError);
    }
    pdu = std::move(*decoded);
    return status::ok;
}

uint32_t Association::open(const std::string& peerHost, uint16_t peerPort,
                           const SyntaxId& boundInterface) {
    host = peerHost;
    port = peerPort;
    interface = boundInterface;
    if (const uint32_t result = connection.connect(host, port, options.connectTimeout))
        return result;
    return bind(TcpConnection::Clock::now() + options.replyTimeout);
}

uint32_t Association::bind(TcpConnection::Clock::time_point deadline) {
    const uint32_t callId = nextCallId++;
    // The same size is offered for sending and receiving, raised to minimumFragmentSize when the
    // options ask for less.
    const uint16_t offered = std::max(options.maxFragment, minimumFragmentSize);
    if (const uint32_t result = sendPdu(makeBind(callId, interface, offered, offered), deadline))
        return fail(result == status::callFailed ? status::serverUnavailable : result);
    Pdu reply;
    if (const uint32_t result = receivePdu(reply, deadline))
        return fail(result == status::callFailed ? status::serverUnavailable : result);
    if (reply.header.callId != callId)
        return fail(status::protocolError);
    // bind_nak and fault replies are checked before bind_ack, so each gets its own status.
    if (const auto* nak = std::get_if<BindNakBody>(&reply.body))
        return fail(statusFromBindNak(nak->rejectReason));
    if (const auto* fault = std::get_if<FaultBody>(&reply.body))
        return fail(statusFromFault(fault->status));
    const auto* ack = std::get_if<BindAckBody>(&reply.body);
    if (!ack || reply.header.type != PduType::BindAck || ack->results.empty())
        return fail(status::protocolError);
    if (const uint32_t result = statusFromContextResult(ack->results.front()))
        return fail(result);
    // Never send more than the server takes, nor fragments too small to carry stub data.
    xmitFrag = std::min(offered, ack->maxRecvFrag);
    // Keeps room for at least 8 stub bytes per fragment, so the chunk size computed in call is
    // never zero.
    if (xmitFrag < requestHeaderSize + 8)
        return fail(status::protocolError);
    return status::ok;
}

uint32_t Association::call(uint16_t opnum, std::span<const uint8_t> stub, RpcReply& reply) {
    if (!connection.isOpen())
        return status::callFailed;
    const auto deadline = TcpConnection::Clock::now() + options.replyTimeout;
    const uint32_t callId = nextCallId++;

    // Stub bytes per fragment, kept a multiple of 8 so every fragment keeps NDR alignment.
    const size_t chunk = (xmitFrag - requestHeaderSize) & ~size_t(7);
    size_t offset = 0;
    // A do-while, so an empty stub still goes out as one fragment carrying both the first and last
    // flags.
    do {
        const size_t size = std::min(chunk, stub.size() - offset);
        uint8_t flags = 0;
        if (offset == 0)
            flags |= PfcFirstFrag;
        if (offset + size == stub.size())
            flags |= PfcLastFrag;
        Pdu request = makeRequest(
            callId, 0, opnum,
            std::vector<uint8_t>(stub.begin() + offset, stub.begin() + offset + size), flags);
        // allocHint is the stub still to send, this fragment included. For example, 2500 bytes in
        // chunks of 1016 go out as fragments of 1016, 1016 and 468 bytes with hints 2500, 1484 and
        // 468.
        std::get<RequestBody>(request.body).allocHint = uint32_t(stub.size() - offset);
        if (const uint32_t result = sendPdu(request, deadline))
            return fail(result);
        offset += size;
    } while (offset < stub.size());

    reply.stub.clear();
    bool first = true;
    for (;;) {
        Pdu pdu;
        if (const uint32_t result = receivePdu(pdu, deadline))
            return fail(result);
        if (pdu.header.callId != callId)
            return fail(status::protocolError);
        // A fault is a complete reply, so the connection is not closed and stays open for the next
        // call.
        if (const auto* fault = std::get_if<FaultBody>(&pdu.body)) {
            qCDebug(lcRpc) << "RPC fault" << Qt::hex << fault->status;
            return statusFromFault(fault->status);
        }
        auto* response = std::get_if<ResponseBody>(&pdu.body);
        if (!response)
            return fail(status::protocolError);
        if (first) {
            if (!(pdu.header.flags & PfcFirstFrag))
                return fail(status::protocolError);
            reply.drep = pdu.header.drep;
            first = false;
        } else if ((pdu.header.flags & PfcFirstFrag) || !(pdu.header.drep == reply.drep)) {
            return fail(status::protocolError);
        }
        // Written as a subtraction so the check cannot overflow; reply.stub never grows past
        // maxReplySize.
        if (response->stub.size() > options.maxReplySize - reply.stub.size()) {
            qCWarning(lcRpc) << "RPC reply larger than" << options.maxReplySize << "bytes";
            return fail(status::protocolError);
        }
        reply.stub.insert(reply.stub.end(), response->stub.begin(), response->stub.end());
        if (pdu.header.flags & PfcLastFrag)
            return status::ok;
    }
}

} // namespace rpc
