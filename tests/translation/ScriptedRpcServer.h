/*
 * Provides a loopback DCE/RPC server for tests, driven by a script that runs once per accepted
 * connection on its own worker thread. RpcPeer wraps each accepted socket. It reads whole PDUs by
 * the header's fragment length and sends encoded PDUs. It also records both directions into an
 * optional RpcTranscript shared across threads, which PcapWriter can later turn into a capture.
 * ScriptedRpcServer owns the listener, accept thread and workers, and counts finished scripts for
 * awaitFinished. The ready-made scripts answer Translate and ept_map requests.
 */
#pragma once

#include "translation/TranslationClient.h"
#include "translation/rpc/EndpointTower.h"
#include "translation/rpc/EptMap.h"
#include "translation/rpc/Pdu.h"
#include "translation/rpc/RpcStatus.h"
#include "translation/rpc/TranslateStub.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Every PDU that crossed the scripted server's connections, in order, for writing a capture.
struct RpcTranscript {
    struct Entry {
        int connection;
        uint16_t serverPort;
        bool fromClient;
        std::vector<uint8_t> bytes;
    };
    // Worker threads of several servers may add at once, hence the lock.
    void add(Entry entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    // Returns a copy taken under the lock, so the caller can iterate while connections are still
    // running.
    std::vector<Entry> snapshot() {
        std::lock_guard lock(mutex);
        return entries;
    }

private:
    std::mutex mutex;
    std::vector<Entry> entries;
};

// One accepted connection of the scripted server, seen from the server's side.
class RpcPeer {
public:
    // The peer owns fd and closes it when destroyed.
    explicit RpcPeer(int fd, RpcTranscript* transcript = nullptr, int connection = 0,
                     uint16_t serverPort = 0)
        : transcript(transcript), connection(connection), serverPort(serverPort), fd(fd) {}

    // The raw bytes of the next PDU, or nothing when the client closed or sent garbage.
    std::optional<std::vector<uint8_t>> readRaw(int timeoutMs = 5000) {
        // The fixed-size header is read first because only it tells the full fragment length. The
        // rest is then read with the same timeout.
        std::vector<uint8_t> bytes(rpc::pduHeaderSize);
        if (!readExact(bytes.data(), bytes.size(), timeoutMs))
            return std::nullopt;
        const auto length = rpc::peekFragmentLength(bytes);
        if (!length)
            return std::nullopt;
        bytes.resize(*length);
        if (!readExact(bytes.data() + rpc::pduHeaderSize, *length - rpc::pduHeaderSize, timeoutMs))
            return std::nullopt;
        // The PDU is recorded only once it is complete, so a short or timed-out read leaves no
        // entry.
        received.push_back(bytes);
        if (transcript)
            transcript->add({connection, serverPort, true, bytes});
        return bytes;
    }
    std::optional<rpc::Pdu> read(int timeoutMs = 5000) {
        const auto bytes = readRaw(timeoutMs);
        if (!bytes)
            return std::nullopt;
        // Bytes that fail to decode still stay in received and the transcript.
        return rpc::decodePdu(*bytes);
    }
    bool sendRaw(const std::vector<uint8_t>& bytes) {
        // The transcript entry is added before sending, so it appears even if the send fails.
        if (transcript)
            transcript->add({connection, serverPort, false, bytes});
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may write only part of the buffer, so the loop continues from the offset.
            // MSG_NOSIGNAL turns a closed peer into a failed return instead of SIGPIPE.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }
    bool send(const rpc::Pdu& pdu) { return sendRaw(rpc::encodePdu(pdu)); }

    // Answers a bind with acceptance of NDR 2.0 (or the given result) and the given
    // receive size.
    std::optional<rpc::Pdu> acceptBind(uint16_t maxRecvFrag = 4280,
                                       rpc::ContextResult result = {0, 0,
                                                                    rpc::ndrTransferSyntax()}) {
        // A read failure or a first PDU that is not a bind returns empty without replying.
        // Otherwise the bind itself is returned for the test to inspect.
        auto bind = read();
        if (!bind || bind->header.type != rpc::PduType::Bind)
            return std::nullopt;
        rpc::Pdu ack;
        ack.header.type = rpc::PduType::BindAck;
        // The ack must echo the bind's call id. Its other fields are fixed test values.
        ack.header.callId = bind->header.callId;
        rpc::BindAckBody body;
        body.maxXmitFrag = 4280;
        body.maxRecvFrag = maxRecvFrag;
        body.assocGroupId = 0x1234;
        body.secondaryAddress = "4242";
        body.results.push_back(result);
        ack.body = body;
        send(ack);
        return bind;
    }

    // Reads all fragments of one request; their stub data joined, the first header in pdu.
    std::optional<std::vector<uint8_t>> readRequest(rpc::Pdu* first = nullptr,
                                                    int* fragments = nullptr) {
        std::vector<uint8_t> stub;
        int count = 0;
        // Fragments are joined until one carries the last-fragment flag. Three fragments with 4-,
        // 4- and 2-byte stubs yield a 10-byte stub and a count of 3.
        for (;;) {
            auto pdu = read();
            if (!pdu || pdu->header.type != rpc::PduType::Request)
                return std::nullopt;
            if (count == 0 && first)
                *first = *pdu;
            ++count;
            const auto& body = std::get<rpc::RequestBody>(pdu->body);
            stub.insert(stub.end(), body.stub.begin(), body.stub.end());
            if (pdu->header.flags & rpc::PfcLastFrag)
                break;
        }
        if (fragments)
            *fragments = count;
        return stub;
    }

    static rpc::Pdu response(uint32_t callId, std::vector<uint8_t> stub,
                             uint8_t flags = rpc::PfcFirstFrag | rpc::PfcLastFrag,
                             rpc::DataRepresentation drep = {}) {
        rpc::Pdu pdu;
        pdu.header.type = rpc::PduType::Response;
        pdu.header.flags = flags;
        pdu.header.callId = callId;
        pdu.header.drep = drep;
        rpc::ResponseBody body;
        // The allocation hint is set to the exact stub size.
        body.allocHint = uint32_t(stub.size());
        body.stub = std::move(stub);
        pdu.body = std::move(body);
        return pdu;
    }
    static rpc::Pdu fault(uint32_t callId, uint32_t status) {
        rpc::Pdu pdu;
        pdu.header.type = rpc::PduType::Fault;
        pdu.header.callId = callId;
        rpc::FaultBody body;
        body.status = status;
        pdu.body = body;
        return pdu;
    }

    // The fd is reset to -1 so that a later close() or the destructor does nothing.
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Closes with a reset (RST) instead of an orderly end.
    void reset() {
        if (fd >= 0) {
            // SO_LINGER enabled with a zero timeout makes the following close send RST and drop
            // unsent data.
            const linger abrupt{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        }
        close();
    }
    ~RpcPeer() { close(); }

    std::vector<std::vector<uint8_t>> received; // every PDU read, as it arrived

private:
    RpcTranscript* transcript;
    int connection;
    uint16_t serverPort;

    // The timeout applies to each wait for data, not to the whole read. A timeout, error or end of
    // stream ends the read with false.
    bool readExact(uint8_t* data, size_t size, int timeoutMs) {
        size_t got = 0;
        while (got < size && fd >= 0) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMs) <= 0)
                return false;
            const ssize_t n = ::recv(fd, data + got, size - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return got == size;
    }
    int fd;
};

// A DCE/RPC server on 127.0.0.1 driven by a script: every accepted connection runs the handler
// on a thread of its own, and its socket closes when the handler returns. Stops and joins
// everything when destroyed.
class ScriptedRpcServer {
public:
    using Handler = std::function<void(RpcPeer&)>;

    explicit ScriptedRpcServer(Handler handler, RpcTranscript* transcript = nullptr)
        : handler(std::move(handler)), transcript(transcript) {
        // The address is zero-initialised, so port 0 lets the kernel pick a free port, which
        // getsockname then reads back.
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 16);
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        portNumber = ntohs(address.sin_port);
        if (::pipe2(wake, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for the scripted server");
        // The accept thread starts last, once the listener, port and wake pipe are ready.
        acceptor = std::thread([this] { acceptLoop(); });
    }
    ~ScriptedRpcServer() {
        // stopping must be set before the wake byte, so the loop sees it after poll returns. The
        // write is retried on EINTR.
        stopping = true;
        while (::write(wake[1], "x", 1) < 0 && errno == EINTR) {
        }
        // The acceptor is joined first, so no new worker is added while workers are joined. Each
        // join waits for its handler to return.
        acceptor.join();
        std::lock_guard lock(mutex);
        for (auto& worker : workers)
            worker.join();
        ::close(listener);
        ::close(wake[0]);
        ::close(wake[1]);
    }

    uint16_t port() const { return portNumber; }
    int connections() const { return accepted.load(); }

    // Waits until the scripts of this many connections have returned and closed their sockets;
    // false when the time runs out first.
    bool awaitFinished(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // The count is cumulative over the server's life, and the predicate guards against
        // spurious wakeups.
        std::unique_lock lock(finishedMutex);
        return finishedChanged.wait_for(lock, timeout, [&] { return finished >= count; });
    }

private:
    void acceptLoop() {
        while (!stopping) {
            // The wake pipe ends the wait at once when the server is destroyed.
            pollfd entries[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // A readable wake pipe is never drained. The loop only goes back to test stopping,
            // which is already set by then.
            if (::poll(entries, 2, -1) <= 0 || entries[1].revents)
                continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Connections are numbered from 1 in accept order.
            const int connection = ++accepted;
            std::lock_guard lock(mutex);
            workers.emplace_back([this, fd, connection] {
                {
                    // Adding 1000 × (port % 50) separates the transcript ids of servers whose
                    // ports differ modulo 50. Port 40123 makes connection 1 into 23001.
                    RpcPeer peer(fd, transcript, connection + 1000 * (portNumber % 50), portNumber);
                    handler(peer);
                }
                // The peer's scope has ended by now, so its socket is closed before the finished
                // count rises.
                std::lock_guard lock(finishedMutex);
                ++finished;
                finishedChanged.notify_all();
            });
        }
    }

    Handler handler;
    RpcTranscript* transcript;
    int listener = -1;
    int wake[2] = {-1, -1};
    uint16_t portNumber = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::thread acceptor;
    std::mutex mutex;
    std::vector<std::thread> workers;
    std::mutex finishedMutex;
    std::condition_variable finishedChanged;
    int finished = 0;
};

// A translation server script: binds, then answers every Translate request with what reply()
// makes of it, until the client closes.
inline ScriptedRpcServer::Handler
translatingScript(std::function<TranslateReply(const TranslateRequest&)> reply) {
    // An undecodable request gets a protocol-error fault and the loop goes on. Only a failed read
    // or a non-request ends the script.
    return [reply](RpcPeer& peer) {
        if (!peer.acceptBind())
            return;
        for (;;) {
            rpc::Pdu first;
            const auto stub = peer.readRequest(&first);
            if (!stub)
                return;
            const auto request = decodeTranslateRequest(*stub, first.header.drep);
            if (!request) {
                peer.send(RpcPeer::fault(first.header.callId, rpc::nca::protocolError));
                continue;
            }
            peer.send(
                RpcPeer::response(first.header.callId, encodeTranslateResponse(reply(*request))));
        }
    };
}

// An endpoint mapper script that answers ept_map with the given port (0: not registered).
inline ScriptedRpcServer::Handler endpointMapperScript(uint16_t port,
                                                       std::atomic<int>* queries = nullptr) {
    return [port, queries](RpcPeer& peer) {
        if (!peer.acceptBind())
            return;
        for (;;) {
            rpc::Pdu first;
            const auto stub = peer.readRequest(&first);
            if (!stub)
                return;
            // Each request is counted, decodable or not.
            if (queries)
                ++*queries;
            const auto request = rpc::decodeEptMapRequest(*stub, first.header.drep);
            rpc::EptMapResponse response;
            const auto asked =
                request && request->tower ? rpc::decodeTcpTower(*request->tower) : std::nullopt;
            // The queried tower is echoed back with only its port and address replaced. Port 0 or
            // an undecodable tower yields no towers and the not-registered status.
            if (port != 0 && asked) {
                rpc::TcpTower tower = *asked;
                tower.port = port;
                tower.ipv4 = {127, 0, 0, 1};
                response.towers.push_back(rpc::encodeTcpTower(tower));
            } else {
                response.status = rpc::nca::eptNotRegistered;
            }
            peer.send(RpcPeer::response(
                first.header.callId,
                rpc::encodeEptMapResponse(response, request ? request->maxTowers : 1)));
        }
    };
}

// A translation host setting that always reads the given host and writes nothing.
inline TranslationServerSetting fixedHost(const std::string& host) {
    // The reader overwrites the value with the host and reports success. The second member is left
    // empty.
    return {[host](std::string& value) {
                value = host;
                return true;
            },
            {}};
}

} // namespace testsupport
