#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rpc {

// A blocking TCP connection on a plain socket, so that it works on any thread, with or without
// an event loop. Every operation returns an RPC status: 0, or the status that a caller reports.
class TcpConnection {
public:
    using Clock = std::chrono::steady_clock;

    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Resolves the host (name or address, IPv4 or IPv6) and connects to the first address that
    // accepts within the time-out. Unknown host, refusal and time-out give serverUnavailable.
    uint32_t connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
    // Sends everything; callFailed when the peer is gone.
    uint32_t sendAll(std::span<const uint8_t> data, Clock::time_point deadline);
    // Receives exactly data.size() bytes: callFailed when the peer closes first, callCancelled
    // when the deadline passes.
    uint32_t receiveExact(std::span<uint8_t> data, Clock::time_point deadline);
    // False when the connection is closed, failed, or has unexpected bytes waiting (the peer
    // closed it or sent something outside a call): such an association must not be reused.
    bool isUsable() const;
    bool isOpen() const { return fd >= 0; }
    void close();

private:
    uint32_t connectAddress(const void* address, unsigned length, int family,
                            Clock::time_point deadline);
    size_t takeBuffered(std::span<uint8_t> data);
    int fd = -1;
    // Bytes received ahead of what was asked for: a short reply's header and body arrive
    // together and are read with one call instead of a wait and a read for each.
    std::array<uint8_t, 4096> inbox{};
    size_t inboxStart = 0;
    size_t inboxEnd = 0;
};

} // namespace rpc
