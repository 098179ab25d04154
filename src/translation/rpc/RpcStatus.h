#pragma once

#include <cstdint>

namespace rpc {

// RPC status values (the platform's well-known numbers; 0 is success). Every failure of the
// runtime is reported as one of these; a status returned by a server passes through unchanged.
namespace status {
constexpr uint32_t ok = 0;
constexpr uint32_t outOfMemory = 14;                 // ERROR_OUTOFMEMORY
constexpr uint32_t invalidStringBinding = 1700;      // RPC_S_INVALID_STRING_BINDING
constexpr uint32_t invalidBinding = 1702;            // RPC_S_INVALID_BINDING
constexpr uint32_t protseqNotSupported = 1703;       // RPC_S_PROTSEQ_NOT_SUPPORTED
constexpr uint32_t invalidEndpointFormat = 1706;     // RPC_S_INVALID_ENDPOINT_FORMAT
constexpr uint32_t invalidNetAddress = 1707;         // RPC_S_INVALID_NET_ADDR
constexpr uint32_t unknownInterface = 1717;          // RPC_S_UNKNOWN_IF
constexpr uint32_t serverUnavailable = 1722;         // RPC_S_SERVER_UNAVAILABLE
constexpr uint32_t serverTooBusy = 1723;             // RPC_S_SERVER_TOO_BUSY
constexpr uint32_t callFailed = 1726;                // RPC_S_CALL_FAILED
constexpr uint32_t callFailedDidNotExecute = 1727;   // RPC_S_CALL_FAILED_DNE
constexpr uint32_t protocolError = 1728;             // RPC_S_PROTOCOL_ERROR
constexpr uint32_t unsupportedTransferSyntax = 1730; // RPC_S_UNSUPPORTED_TRANS_SYN
constexpr uint32_t unsupportedType = 1732;           // RPC_S_UNSUPPORTED_TYPE
constexpr uint32_t invalidTag = 1733;                // RPC_S_INVALID_TAG
constexpr uint32_t invalidBound = 1734;              // RPC_S_INVALID_BOUND
constexpr uint32_t procnumOutOfRange = 1745;         // RPC_S_PROCNUM_OUT_OF_RANGE
constexpr uint32_t endpointNotRegistered = 1753;     // EPT_S_NOT_REGISTERED
constexpr uint32_t zeroDivide = 1767;                // RPC_S_ZERO_DIVIDE
constexpr uint32_t addressError = 1768;              // RPC_S_ADDRESS_ERROR
constexpr uint32_t fpDivZero = 1769;                 // RPC_S_FP_DIV_ZERO
constexpr uint32_t fpUnderflow = 1770;               // RPC_S_FP_UNDERFLOW
constexpr uint32_t fpOverflow = 1771;                // RPC_S_FP_OVERFLOW
constexpr uint32_t badStubData = 1783;               // RPC_X_BAD_STUB_DATA
constexpr uint32_t callCancelled = 1818;             // RPC_S_CALL_CANCELLED: the reply time-out
constexpr uint32_t commFailure = 1820;               // RPC_S_COMM_FAILURE
} // namespace status

// DCE fault status codes (nca_s_*) as they travel in fault PDUs.
namespace nca {
constexpr uint32_t commFailure = 0x1C010001;
constexpr uint32_t opRangeError = 0x1C010002;
constexpr uint32_t unknownInterface = 0x1C010003;
constexpr uint32_t wrongBootTime = 0x1C010006;
constexpr uint32_t youCrashed = 0x1C010009;
constexpr uint32_t protocolError = 0x1C01000B;
constexpr uint32_t outArgsTooBig = 0x1C010013;
constexpr uint32_t serverTooBusy = 0x1C010014;
constexpr uint32_t unsupportedType = 0x1C010017;
constexpr uint32_t intDivByZero = 0x1C000001;
constexpr uint32_t addrError = 0x1C000002;
constexpr uint32_t fpDivZero = 0x1C000003;
constexpr uint32_t fpUnderflow = 0x1C000004;
constexpr uint32_t fpOverflow = 0x1C000005;
constexpr uint32_t invalidTag = 0x1C000006;
constexpr uint32_t invalidBound = 0x1C000007;
constexpr uint32_t rpcVersionMismatch = 0x1C000008;
constexpr uint32_t unspecReject = 0x1C000009;
constexpr uint32_t badActid = 0x1C00000A;
constexpr uint32_t managerNotEntered = 0x1C00000C;
constexpr uint32_t cancel = 0x1C00000D;
constexpr uint32_t faultUnspec = 0x1C000012;
constexpr uint32_t remoteNoMemory = 0x1C00001B;
constexpr uint32_t invalidPresContextId = 0x1C00001C;
// Endpoint mapper: no entry for the interface (ept_s_not_registered).
constexpr uint32_t eptNotRegistered = 0x16C9A0D6;
} // namespace nca

// The status a caller sees for a fault PDU's status: DCE codes map to the platform numbers,
// anything else (a server that faults with a platform status already) passes through.
uint32_t statusFromFault(uint32_t faultStatus);

// The fault status a server sends for a runtime status (the reverse of statusFromFault for the
// statuses a server produces); unknown ones are sent as they are.
uint32_t faultFromStatus(uint32_t status);

// A short English name for logs ("RPC_S_SERVER_UNAVAILABLE"); "unknown" when not known.
const char* statusName(uint32_t status);

} // namespace rpc
