#pragma once

#include <QObject>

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
// given the same number.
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

private:
    void sendBacklog();
    void watchWritable();

    QObject* owner;
    mutable std::mutex mutex;
    int fd = -1;
    std::string backlog; // taken, not yet accepted by the kernel
    bool broken = false; // the peer is gone; the reading side will notice and end the connection
    QSocketNotifier* writable = nullptr;
};
