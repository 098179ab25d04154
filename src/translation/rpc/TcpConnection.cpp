/*
 * A blocking TCP transport whose every wait is bounded by a caller's deadline through poll.
 * connect resolves the host and tries each address with a non-blocking connect, then puts the
 * socket back into blocking mode. sendAll and receiveExact then loop on send and recv. Any failure
 * or time-out closes the socket, so a later call on the same object returns callFailed until
 * connect is called again. Bytes read ahead wait in the inbox, and isUsable refuses a connection
 * that still has any.
 */
#include "TcpConnection.h"

#include "RpcLog.h"
#include "RpcStatus.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rpc {

namespace {

// Clamps the time left to what poll's int time-out accepts. A deadline already past gives 0, so
// poll checks once and returns. For example, 1.5 s left gives 1500.
int remainingMs(TcpConnection::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - TcpConnection::Clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > 1'000'000'000 ? 1'000'000'000 : int(left.count());
}

// Waits for the events; 1 ready, 0 time-out, -1 error.
int waitFor(int fd, short events, TcpConnection::Clock::time_point deadline) {
    // After EINTR the time left is computed afresh, so interruptions never stretch the deadline. A
    // 1 means only that poll reported some event, which can be an error or hang-up; the following
    // send, recv or SO_ERROR check tells which.
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, remainingMs(deadline));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return result;
        return 1;
    }
}

} // namespace

TcpConnection::~TcpConnection() {
    close();
}

// Also empties the inbox, so bytes from one connection never reach the next. Calling it twice is
// harmless.
void TcpConnection::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    inboxStart = inboxEnd = 0;
}

uint32_t TcpConnection::connectAddress(const void* address, unsigned length, int family,
                                       Clock::time_point deadline) {
    // Non-blocking, so that connect returns EINPROGRESS and the wait below can honour the
    // deadline.
    const int sock = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock < 0)
        return status::serverUnavailable;
    int result = ::connect(sock, static_cast<const sockaddr*>(address), socklen_t(length));
    // An immediate success skips the wait. A time-out or a poll error leaves result at -1, which
    // closes the socket.
    if (result < 0 && errno == EINPROGRESS) {
        if (waitFor(sock, POLLOUT, deadline) == 1) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size);
            // SO_ERROR holds the outcome of the asynchronous connect: 0 means connected.
            result = error == 0 ? 0 : -1;
        }
    }
    if (result < 0) {
        ::close(sock);
        return status::serverUnavailable;
    }
    // Back to blocking mode; every wait below goes through poll with the deadline.
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) & ~O_NONBLOCK);
    // Disables Nagle's delay so that small PDUs leave at once.
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd = sock;
    return status::ok;
}

uint32_t TcpConnection::connect(const std::string& host, uint16_t port,
                                std::chrono::milliseconds timeout) {
    close();
    // One deadline covers every address tried, not each one separately.
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is the decimal port, so no service-name lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        qCDebug(lcRpc) << "cannot resolve the RPC server host";
        return status::serverUnavailable;
    }
    uint32_t result = status::serverUnavailable;
    // Stops at the first success or once the deadline has passed. The status returned is that of
    // the last attempt, and each failed attempt has closed its own socket.
    for (addrinfo* entry = found; entry && result != status::ok; entry = entry->ai_next) {
        if (Clock::now() >= deadline)
            break;
        result = connectAddress(entry->ai_addr, entry->ai_addrlen, entry->ai_family, deadline);
    }
    ::freeaddrinfo(found);
    return result;
}

// MSG_NOSIGNAL turns a vanished peer into an error rather than SIGPIPE. MSG_DONTWAIT keeps each
// send from blocking on the blocking socket, so a full buffer waits in poll under the deadline. A
// time-out closes the socket and gives callCancelled.
uint32_t TcpConnection::sendAll(std::span<const uint8_t> data, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (fd < 0)
            return status::callFailed;
        const ssize_t count =
            ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            sent += size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(fd, POLLOUT, deadline) == 1)
                continue;
            close();
            return status::callCancelled;
        }
        // Any other error, or a send that returns 0, is treated as a lost connection.
        close();
        return status::callFailed;
    }
    return status::ok;
}

// Takes up to the smaller of the request and what is buffered. Once the inbox is drained, both
// indices go back to 0, so the next fill starts at the front.
size_t TcpConnection::takeBuffered(std::span<uint8_t> data) {
    const size_t count = std::min(data.size(), inboxEnd - inboxStart);
    std::copy_n(inbox.begin() + std::ptrdiff_t(inboxStart), count, data.begin());
    inboxStart += count;
    if (inboxStart == inboxEnd)
        inboxStart = inboxEnd = 0;
    return count;
}

uint32_t TcpConnection::receiveExact(std::span<uint8_t> data, Clock::time_point deadline) {
    size_t received = takeBuffered(data);
    while (received < data.size()) {
        if (fd < 0)
            return status::callFailed;
        const int ready = waitFor(fd, POLLIN, deadline);
        if (ready == 0) {
            close();
            return status::callCancelled;
        }
        if (ready < 0) {
            close();
            return status::callFailed;
        }
        // A small rest goes through the inbox, which also takes whatever follows it; a large
        // one is read in place.
        const size_t wanted = data.size() - received;
        // For example, a 16-byte header's rest goes through the inbox, which may also take the
        // body that follows in the same read, while a 5000-byte body is read in place.
        const bool direct = wanted >= inbox.size();
        const ssize_t count = direct ? ::recv(fd, data.data() + received, wanted, 0)
                                     : ::recv(fd, inbox.data(), inbox.size(), 0);
        if (count > 0) {
            if (direct) {
                received += size_t(count);
            } else {
                // The inbox is always empty here: a request still unfilled after takeBuffered has
                // drained it, so refilling from index 0 loses nothing.
                inboxEnd = size_t(count);
                received += takeBuffered(data.subspan(received));
            }
            continue;
        }
        // A recv that returns 0 means the peer closed before the count was reached, and falls
        // through to callFailed.
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        close();
        return status::callFailed;
    }
    return status::ok;
}

bool TcpConnection::isUsable() const {
    // Leftover inbox bytes belong to no call, so the stream is out of step.
    if (fd < 0 || inboxEnd > inboxStart)
        return false;
    pollfd entry{fd, POLLIN, 0};
    // Zero time-out: only asks whether anything is pending now. A poll error also gives false.
    const int result = ::poll(&entry, 1, 0);
    if (result == 0)
        return true;
    // Readable between calls means end of stream, an error, or bytes nobody asked for.
    return false;
}

} // namespace rpc
