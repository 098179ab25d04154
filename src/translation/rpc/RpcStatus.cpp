/*
 * Translates between DCE fault codes carried in fault PDUs and the platform status numbers, and
 * gives statuses short names for logs. Both lookups scan small constant tables in order and take
 * the first matching row. The row order therefore decides the reverse mapping where several faults
 * share one status. A value with no row is returned unchanged, or named "unknown", so a platform
 * status that a server sends travels through untouched.
 */
#include "RpcStatus.h"

#include <array>
#include <utility>

namespace rpc {

namespace {

// One row per DCE fault code; the first row for a status is the one a server sends.
constexpr std::array<std::pair<uint32_t, uint32_t>, 24> faultTable{{
    {nca::opRangeError, status::procnumOutOfRange},
    {nca::unknownInterface, status::unknownInterface},
    {nca::protocolError, status::protocolError},
    {nca::serverTooBusy, status::serverTooBusy},
    {nca::unsupportedType, status::unsupportedType},
    {nca::intDivByZero, status::zeroDivide},
    {nca::addrError, status::addressError},
    {nca::fpDivZero, status::fpDivZero},
    {nca::fpUnderflow, status::fpUnderflow},
    {nca::fpOverflow, status::fpOverflow},
    {nca::invalidTag, status::invalidTag},
    {nca::invalidBound, status::invalidBound},
    {nca::commFailure, status::commFailure},
    {nca::faultUnspec, status::callFailed},
    {nca::managerNotEntered, status::callFailedDidNotExecute},
    {nca::cancel, status::callCancelled},
    {nca::remoteNoMemory, status::outOfMemory},
    {nca::eptNotRegistered, status::endpointNotRegistered},
    {nca::rpcVersionMismatch, status::protocolError},
    {nca::invalidPresContextId, status::protocolError},
    {nca::wrongBootTime, status::callFailed},
    {nca::youCrashed, status::callFailed},
    {nca::unspecReject, status::callFailed},
    {nca::outArgsTooBig, status::callFailed},
}};

// Holds platform statuses and three nca codes. The nca codes are far above every platform number,
// so one value never matches two rows.
constexpr std::array<std::pair<uint32_t, const char*>, 30> nameTable{{
    {status::ok, "RPC_S_OK"},
    {status::outOfMemory, "ERROR_OUTOFMEMORY"},
    {status::invalidStringBinding, "RPC_S_INVALID_STRING_BINDING"},
    {status::invalidBinding, "RPC_S_INVALID_BINDING"},
    {status::protseqNotSupported, "RPC_S_PROTSEQ_NOT_SUPPORTED"},
    {status::invalidEndpointFormat, "RPC_S_INVALID_ENDPOINT_FORMAT"},
    {status::invalidNetAddress, "RPC_S_INVALID_NET_ADDR"},
    {status::unknownInterface, "RPC_S_UNKNOWN_IF"},
    {status::serverUnavailable, "RPC_S_SERVER_UNAVAILABLE"},
    {status::serverTooBusy, "RPC_S_SERVER_TOO_BUSY"},
    {status::callFailed, "RPC_S_CALL_FAILED"},
    {status::callFailedDidNotExecute, "RPC_S_CALL_FAILED_DNE"},
    {status::protocolError, "RPC_S_PROTOCOL_ERROR"},
    {status::unsupportedTransferSyntax, "RPC_S_UNSUPPORTED_TRANS_SYN"},
    {status::unsupportedType, "RPC_S_UNSUPPORTED_TYPE"},
    {status::invalidTag, "RPC_S_INVALID_TAG"},
    {status::invalidBound, "RPC_S_INVALID_BOUND"},
    {status::procnumOutOfRange, "RPC_S_PROCNUM_OUT_OF_RANGE"},
    {status::endpointNotRegistered, "EPT_S_NOT_REGISTERED"},
    {status::zeroDivide, "RPC_S_ZERO_DIVIDE"},
    {status::addressError, "RPC_S_ADDRESS_ERROR"},
    {status::fpDivZero, "RPC_S_FP_DIV_ZERO"},
    {status::fpUnderflow, "RPC_S_FP_UNDERFLOW"},
    {status::fpOverflow, "RPC_S_FP_OVERFLOW"},
    {status::badStubData, "RPC_X_BAD_STUB_DATA"},
    {status::callCancelled, "RPC_S_CALL_CANCELLED"},
    {status::commFailure, "RPC_S_COMM_FAILURE"},
    {nca::eptNotRegistered, "ept_s_not_registered"},
    {nca::faultUnspec, "nca_s_fault_unspec"},
    {nca::opRangeError, "nca_s_op_rng_error"},
}};

} // namespace

// For example, nca::unknownInterface comes back as status::unknownInterface (1717), and
// nca::rpcVersionMismatch comes back as protocolError (1728).
uint32_t statusFromFault(uint32_t faultStatus) {
    for (const auto& [fault, mapped] : faultTable)
        if (fault == faultStatus)
            return mapped;
    // No row matched, so the value is taken as a platform status already: a fault of 1726 is
    // reported as 1726.
    return faultStatus;
}

// The first row whose mapped status matches wins. protocolError goes back to nca::protocolError
// rather than rpcVersionMismatch, and callFailed goes back to faultUnspec, which comes before
// wrongBootTime, youCrashed and the rest.
uint32_t faultFromStatus(uint32_t status) {
    for (const auto& [fault, mapped] : faultTable)
        if (mapped == status)
            return fault;
    // Covers ok (0) as well: no row maps to it, so it is sent as 0.
    return status;
}

const char* statusName(uint32_t status) {
    for (const auto& [value, name] : nameTable)
        if (value == status)
            return name;
    // Any value without a row, including every DCE code except the three listed, gets this name.
    return "unknown";
}

} // namespace rpc
