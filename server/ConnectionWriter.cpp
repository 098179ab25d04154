/*
 * Serialises every write of one connection under one mutex through a duplicate of its socket
 * descriptor. writeLocked appends to backlog and sends what the kernel takes at once; whatever is
 * left goes out later through a QSocketNotifier on the owner's thread, created on first need and
 * enabled only while bytes wait. beginCall, callOut and endCall share the out and waitingInput
 * flags, so a worker that ends a call posts resume only when the owner noted a waiting request.
 * After close, writes return false and posts are dropped.
 */
#include "ConnectionWriter.h"

#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

ConnectionWriter::ConnectionWriter(QObject* owner, qintptr descriptor) : owner(owner) {
    // If the duplicate cannot be made, fd stays -1 and the writer behaves as closed from the
    // start.
    fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
}

ConnectionWriter::~ConnectionWriter() {
    // The owner closes the writer; a writer that outlives it holds no descriptor any more.
    if (fd >= 0)
        ::close(fd);
}

bool ConnectionWriter::isOpen() const {
    std::lock_guard lock(mutex);
    return fd >= 0;
}

bool ConnectionWriter::write(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex);
    return writeLocked(bytes);
}

void ConnectionWriter::beginCall() {
    std::lock_guard lock(mutex);
    out = true;
    waitingInput = false;
}

void ConnectionWriter::endCall(std::span<const uint8_t> reply, std::function<void()> resume) {
    std::lock_guard lock(mutex);
    if (!reply.empty())
        writeLocked(reply);
    out = false;
    ended = Clock::now();
    // resume is posted only when callOut saw a request waiting during this call and the writer is
    // still open.
    if (waitingInput && resume && fd >= 0)
        QMetaObject::invokeMethod(owner, std::move(resume), Qt::QueuedConnection);
}

bool ConnectionWriter::callOut(bool requestWaiting) {
    std::lock_guard lock(mutex);
    if (out && requestWaiting)
        waitingInput = true;
    return out;
}

ConnectionWriter::Clock::time_point ConnectionWriter::lastCallEnd() const {
    std::lock_guard lock(mutex);
    return ended;
}

bool ConnectionWriter::writeLocked(std::span<const uint8_t> bytes) {
    if (fd < 0)
        return false;
    // Once the peer is gone, bytes are dropped but reported as taken, so callers go on until the
    // reading side ends the connection.
    if (broken)
        return true;
    // With bytes already waiting, sending the new ones now would put them ahead of older ones, so
    // they only queue.
    const bool waiting = !backlog.empty();
    backlog.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (waiting)
        return true; // the owner's thread sends it once the kernel has room
    sendBacklog();
    if (!backlog.empty()) {
        // The notifier is created and enabled on the owner's thread; from any other thread that is
        // posted, and the posted task takes the lock again because watchWritable expects it held.
        if (QThread::currentThread() == owner->thread())
            watchWritable();
        else
            QMetaObject::invokeMethod(
                owner,
                [this] {
                    std::lock_guard again(mutex);
                    watchWritable();
                },
                Qt::QueuedConnection);
    }
    return true;
}

void ConnectionWriter::sendBacklog() {
    size_t sent = 0;
    while (sent < backlog.size()) {
        const ssize_t n =
            ::send(fd, backlog.data() + sent, backlog.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A send of zero or any error other than EINTR or EAGAIN marks the connection broken and
        // discards the rest of the backlog.
        broken = true;
        sent = backlog.size();
    }
    backlog.erase(0, sent);
}

void ConnectionWriter::watchWritable() {
    // Called with the lock held, on the owner's thread.
    if (fd < 0 || backlog.empty())
        return;
    if (!writable) {
        writable = new QSocketNotifier(fd, QSocketNotifier::Write);
        QObject::connect(writable, &QSocketNotifier::activated, owner, [this] {
            std::lock_guard lock(mutex);
            sendBacklog();
            // The notifier is switched off once the backlog is empty, so it does not fire again
            // while there is nothing to send.
            if (backlog.empty() && writable)
                writable->setEnabled(false);
        });
    }
    writable->setEnabled(true);
}

void ConnectionWriter::post(std::function<void()> task) {
    std::lock_guard lock(mutex);
    // Held while posting: the owner cannot be destroyed in between, and its destruction
    // discards whatever is still posted to it.
    if (fd >= 0)
        QMetaObject::invokeMethod(owner, std::move(task), Qt::QueuedConnection);
}

void ConnectionWriter::close() {
    std::lock_guard lock(mutex);
    // Deleting the notifier before closing the descriptor keeps it from watching a number the
    // system may hand out again.
    delete writable;
    writable = nullptr;
    backlog.clear();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
