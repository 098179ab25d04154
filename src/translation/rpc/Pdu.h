#pragma once

#include "DataRepresentation.h"
#include "Uuid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rpc {

// Connection-oriented PDU types (DCE 1.1 RPC, chapter 12).
enum class PduType : uint8_t {
    Request = 0,
    Response = 2,
    Fault = 3,
    Bind = 11,
    BindAck = 12,
    BindNak = 13,
    AlterContext = 14,
    AlterContextResp = 15,
    Shutdown = 17,
    CoCancel = 18,
    Orphaned = 19,
};

// pfc_flags bits.
enum PfcFlag : uint8_t {
    PfcFirstFrag = 0x01,
    PfcLastFrag = 0x02,
    PfcPendingCancel = 0x04,
    PfcConcMpx = 0x10,
    PfcDidNotExecute = 0x20,
    PfcMaybe = 0x40,
    PfcObjectUuid = 0x80,
};

// Sizes fixed by the protocol.
constexpr size_t pduHeaderSize = 16;
constexpr size_t requestHeaderSize = 24;  // common header + alloc_hint, p_cont_id, opnum
constexpr size_t responseHeaderSize = 24; // common header + alloc_hint, p_cont_id, cancel_count
constexpr uint16_t minimumFragmentSize = 1432; // every peer must accept fragments this large

// The common header. frag_length is filled in by encodePdu; on decode it is the value read.
struct PduHeader {
    uint8_t versionMajor = 5;
    uint8_t versionMinor = 0;
    PduType type = PduType::Request;
    uint8_t flags = PfcFirstFrag | PfcLastFrag;
    DataRepresentation drep;
    uint16_t fragLength = 0;
    uint16_t authLength = 0;
    uint32_t callId = 0;
};

// One element of a presentation context list (p_cont_elem_t).
struct PresentationContext {
    uint16_t contextId = 0;
    SyntaxId abstractSyntax;
    std::vector<SyntaxId> transferSyntaxes;
};

// Result of one presentation context in bind_ack / alter_context_resp (p_result_t).
enum ContextResultCode : uint16_t { Acceptance = 0, UserRejection = 1, ProviderRejection = 2 };
enum ContextRejectReason : uint16_t {
    ReasonNotSpecified = 0,
    AbstractSyntaxNotSupported = 1,
    TransferSyntaxesNotSupported = 2,
    LocalLimitExceeded = 3,
};
struct ContextResult {
    uint16_t result = Acceptance;
    uint16_t reason = ReasonNotSpecified;
    SyntaxId transferSyntax;
};

// Body of bind and alter_context.
struct BindBody {
    uint16_t maxXmitFrag = 4280;
    uint16_t maxRecvFrag = 4280;
    uint32_t assocGroupId = 0;
    std::vector<PresentationContext> contexts;
};

// Body of bind_ack and alter_context_resp. secondaryAddress is the port_any_t string without
// its terminating NUL (alter_context_resp normally sends an empty one).
struct BindAckBody {
    uint16_t maxXmitFrag = 4280;
    uint16_t maxRecvFrag = 4280;
    uint32_t assocGroupId = 0;
    std::string secondaryAddress;
    std::vector<ContextResult> results;
};

// bind_nak reject reasons.
enum BindNakReason : uint16_t {
    NakReasonNotSpecified = 0,
    NakTemporaryCongestion = 1,
    NakLocalLimitExceeded = 2,
    NakCalledPaddrUnknown = 3,
    NakProtocolVersionNotSupported = 4,
    NakDefaultContextNotSupported = 5,
    NakUserDataNotReadable = 6,
    NakNoPsapAvailable = 7,
};
struct BindNakBody {
    uint16_t rejectReason = NakReasonNotSpecified;
    std::vector<std::pair<uint8_t, uint8_t>> supportedVersions; // (major, minor)
};

struct RequestBody {
    uint32_t allocHint = 0;
    uint16_t contextId = 0;
    uint16_t opnum = 0;
    std::optional<Uuid> object; // sent when set, with PfcObjectUuid
    std::vector<uint8_t> stub;
};

struct ResponseBody {
    uint32_t allocHint = 0;
    uint16_t contextId = 0;
    uint8_t cancelCount = 0;
    std::vector<uint8_t> stub;
};

struct FaultBody {
    uint32_t allocHint = 0;
    uint16_t contextId = 0;
    uint8_t cancelCount = 0;
    uint32_t status = 0; // a DCE nca_s_* code or a platform status, see RpcStatus.h
    std::vector<uint8_t> stub;
};

// Shutdown, co_cancel and orphaned carry no body of interest.
struct EmptyBody {};

using PduBody = std::variant<EmptyBody, BindBody, BindAckBody, BindNakBody, RequestBody,
                             ResponseBody, FaultBody>;

// One PDU (one fragment): header, body matching header.type, and the raw auth verifier
// (sec_trailer plus credentials) when authLength is non-zero; this runtime sends none.
struct Pdu {
    PduHeader header;
    PduBody body;
    std::vector<uint8_t> authVerifier;
};

// Encodes a PDU in the integer order of header.drep, filling in frag_length, auth_length and
// the sec_trailer's pad length (authVerifier must then hold at least the trailer). Bind and
// alter_context use BindBody, bind_ack and alter_context_resp BindAckBody. A body that does not
// match the type, or a PDU over 65535 bytes, gives an empty vector.
std::vector<uint8_t> encodePdu(const Pdu& pdu);

// Reads frag_length from the first 16 bytes of a PDU as its data representation labels it;
// nothing when fewer bytes are given, the version is not 5 or the length is below 16.
std::optional<uint16_t> peekFragmentLength(std::span<const uint8_t> header);

// Decodes one complete PDU. Everything is bounds-checked against the bytes given and against
// frag_length; big-endian labelled PDUs are converted. On failure returns nothing and, when
// error is given, says why in a short English text.
std::optional<Pdu> decodePdu(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Convenience builders for the common cases.
Pdu makeBind(uint32_t callId, const SyntaxId& abstractSyntax, uint16_t maxXmitFrag,
             uint16_t maxRecvFrag, PduType type = PduType::Bind);
Pdu makeRequest(uint32_t callId, uint16_t contextId, uint16_t opnum, std::vector<uint8_t> stub,
                uint8_t flags = PfcFirstFrag | PfcLastFrag);

} // namespace rpc
