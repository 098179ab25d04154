#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace rpc {

// Limits of one binding. The time-outs stand in for the platform runtime's own: a host that
// never answers must not block a caller forever.
struct RpcOptions {
    std::chrono::milliseconds connectTimeout{10'000}; // reported as serverUnavailable
    std::chrono::milliseconds replyTimeout{60'000};   // reported as callCancelled
    uint16_t endpointMapperPort = 135;                // tests point it elsewhere
    uint16_t maxFragment = 4280;                      // offered as max_xmit_frag and max_recv_frag
    size_t maxReplySize = 1 << 20;                    // reassembled stub data of one reply
    size_t maxIdleAssociations = 4;                   // kept for reuse per binding
};

} // namespace rpc
