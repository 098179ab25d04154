#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

class QSocketNotifier;

// The sending side of one connection, usable from any thread: an engine's worker writes its
// reply itself instead of handing it to the connection's thread, a wake-up less per call. A
// write goes to the kernel whole under a lock, so replies keep the order they were written in
// and never interleave; what the kernel does not take waits here and goes out, ahead of
// anything written later, from the owner's thread once the socket is writable again. It
// writes through a descriptor of its own (a duplicate of the socket's), so a reply that comes
// after the connection was closed is dropped and can never reach a later connection that was
// given the same number. It also knows whether the connection's call is still out, so that
// the worker that answers it need not wake the owner's thread unless a request waits there.
class ConnectionWriter {
public:
    // On the owner's thread; owner is the object posted tasks run on.
    ConnectionWriter(QObject* owner, qintptr descriptor);
    ~ConnectionWriter();
    ConnectionWriter(const ConnectionWriter&) = delete;
    ConnectionWriter& operator=(const ConnectionWriter&) = delete;

    // Any thread: queues the bytes behind everything written before. False once closed.
    bool write(std::span<const uint8_t> bytes);
    // Any thread: runs task later on the owner's thread, unless the writer is closed first.
    void post(std::function<void()> task);
    // Owner's thread: drops whatever waits and lets go of the descriptor. Later writes and
    // posts are dropped. Call it before closing the socket itself, so the connection ends.
    void close();
    bool isOpen() const;

    using Clock = std::chrono::steady_clock;
    // Owner's thread: a call goes to its interface.
    void beginCall();
    // Any thread: writes the call's reply (when there is one). When the owner found a request
    // waiting while the call was out, resume is posted to the owner's thread.
    void endCall(std::span<const uint8_t> reply, std::function<void()> resume);
    // Owner's thread: whether the call is still out; if so, and a request waits, the end of the
    // call will post its resume.
    bool callOut(bool requestWaiting);
    // When the last call ended (its reply was written).
    Clock::time_point lastCallEnd() const;

private:
    void sendBacklog();
    void watchWritable();
    bool writeLocked(std::span<const uint8_t> bytes);

    QObject* owner;
    mutable std::mutex mutex;
    int fd = -1;
    std::string backlog; // taken, not yet accepted by the kernel
    bool broken = false; // the peer is gone; the reading side will notice and end the connection
    QSocketNotifier* writable = nullptr;
    bool out = false;          // a call is with its interface
    bool waitingInput = false; // and the owner holds a request behind it
    Clock::time_point ended{}; // none yet
};
