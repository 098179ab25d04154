// The whole engine fed from a loopback peer that writes as fast as it can: a burst of room
// messages, then a room listing. Prints lines per second (lines parsed and dispatched) and events
// per second (control events delivered to a counting sink); the display is not part of it.
//
//   control_engine_bench [room message lines] [listing rows]

#include "control/MsChatPr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

// Builds the room-message burst. Every third line starts with message tags, and senders cycle
// through 50 nicknames. The reserve is a rough per-line size, so appending rarely reallocates.
QByteArray RoomMessages(int count) {
    QByteArray burst;
    burst.reserve(qsizetype(count) * 110);
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0)
            burst += "@time=2026-12-15T08:00:00.000Z;msgid=" + QByteArray::number(i) + ' ';
        burst += ":user" + QByteArray::number(i % 50) + "!~user@host-" +
                 QByteArray::number(i % 50) + ".example.net PRIVMSG #room :message number " +
                 QByteArray::number(i) + " with some ordinary words in it\r\n";
    }
    // The sink in main sets messagesDone when it sees this END text, so the stage reports
    // messageCount + 1 lines. For example, 100000 requested gives 100001.
    burst += ":user0!~user@host PRIVMSG #room :END\r\n";
    return burst;
}

// One 322 row per room, with a user count cycling from 0 to 299, then the 323 line that closes the
// listing.
QByteArray Listing(int count) {
    QByteArray burst;
    burst.reserve(qsizetype(count) * 70);
    for (int i = 0; i < count; ++i)
        burst += ":irc.test.local 322 alice #room" + QByteArray::number(i) + ' ' +
                 QByteArray::number(i % 300) + " :[+nt] topic of room " + QByteArray::number(i) +
                 "\r\n";
    burst += ":irc.test.local 323 alice :End of LIST\r\n";
    return burst;
}

// The peer runs in its own thread with blocking sockets, so it writes as fast as the kernel
// takes the bytes while the engine reads on the main thread.
class Peer : public QThread {
public:
    // The bursts are built before start() and only read by run(), so the two threads never write
    // them at the same time.
    Peer(QByteArray messages, QByteArray listing)
        : messages(std::move(messages)), listing(std::move(listing)) {}
    // Stays 0 until run() is listening; main spins on it, so it must be set before the thread
    // blocks on accepting.
    std::atomic<quint16> port{0};

protected:
    void run() override {
        QTcpServer server;
        // Port 0 lets the system pick a free loopback port, which serverPort() then reports.
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* socket = server.nextPendingConnection();
        // Reads until some line starts with the prefix, rescanning the whole accumulated buffer
        // after each read. It returns false after 10 s without new data, which ends run() and
        // leaves main to hit its own deadlines.
        auto waitFor = [&](const QByteArray& prefix) {
            QByteArray buffer;
            while (socket->waitForReadyRead(10000)) {
                buffer += socket->readAll();
                for (const QByteArray& line : buffer.split('\n')) {
                    if (line.startsWith(prefix))
                        return true;
                }
            }
            return false;
        };
        // Blocks until the socket has handed every byte to the kernel, so the next wait starts
        // only after the whole burst is out.
        auto write = [&](const QByteArray& bytes) {
            socket->write(bytes);
            while (socket->bytesToWrite() > 0)
                socket->waitForBytesWritten(10000);
        };
        // Each reply waits for the client's request that triggers it: USER gets the welcome, the
        // JOIN gets the join and member listing, the room's MODE query gets the messages, and LIST
        // gets the listing.
        if (!waitFor("USER "))
            return;
        write(":irc.test.local 001 alice :Welcome\r\n:irc.test.local 376 alice :End\r\n");
        if (!waitFor("JOIN #room"))
            return;
        write(":alice!~alice@host JOIN #room\r\n:irc.test.local 353 alice = #room :@alice\r\n"
              ":irc.test.local 366 alice #room :End\r\n");
        if (!waitFor("MODE #room"))
            return;
        write(messages);
        if (!waitFor("LIST"))
            return;
        write(listing);
        // Stays connected until the client closes, which main's Disconnect brings about.
        socket->waitForDisconnected(10000);
    }

private:
    QByteArray messages;
    QByteArray listing;
};

// CPU time of the calling thread: the engine's own cost, apart from waiting for the peer.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void Report(const char* stage, qint64 lines, qint64 events, qint64 bytes, qint64 ns, double cpu) {
    // Rates are given twice: per wall second, which includes waiting on the peer, and per second
    // of engine-thread CPU.
    const double seconds = double(ns) / 1e9;
    std::printf("%-14s %7lld lines %7lld events %5.1f MiB  wall %6.3f s: %9.0f lines/s %9.0f "
                "events/s  engine thread CPU %6.3f s: %9.0f lines/s\n",
                stage, static_cast<long long>(lines), static_cast<long long>(events),
                double(bytes) / (1024.0 * 1024.0), seconds, double(lines) / seconds,
                double(events) / seconds, cpu, double(lines) / cpu);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int messageCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rowCount = argc > 2 ? std::atoi(argv[2]) : 50000;
    const QByteArray messages = RoomMessages(messageCount);
    const QByteArray listing = Listing(rowCount);

    Peer peer(messages, listing);
    peer.start();
    // The client needs the peer's port before connecting.
    while (peer.port == 0)
        QThread::msleep(1);

    CControlOptions options;
    options.floodBurst = 100;
    // 1 << 20 is 1 MiB, the longest line the engine accepts.
    options.maxLineBytes = 1 << 20;
    std::unique_ptr<CMsChatPr> control(CMsChatPr::Create(nullptr, options));
    qint64 events = 0;
    bool messagesDone = false;
    qint64 rows = 0;
    QElapsedTimer timer;
    double cpuStart = 0;
    CRoomObject room;
    QObject::connect(control.get(), &CMsChatPr::RoomMessageReceived, control.get(),
                     [&](const CRoomObject&, const std::string&, std::int32_t, const CVariant& text,
                         const CVariant&, const CVariant&) {
                         // The clock starts at the first room message, so log-on and joining are
                         // not measured. Events counts every message, END included.
                         if (events++ == 0) {
                             timer.start();
                             cpuStart = ThreadCpuSeconds();
                         }
                         if (text.Text() == "END")
                             messagesDone = true;
                     });
    QObject::connect(control.get(), &CMsChatPr::RoomPropertiesReceived, control.get(),
                     [&](const CRoomObject& r, const CItemBag&) {
                         // Listing rows arrive with a null room; the first one restarts both
                         // clocks, so the listing report covers only the listing.
                         if (r.IsNull() && rows++ == 0) {
                             timer.start();
                             cpuStart = ThreadCpuSeconds();
                         }
                     });
    QObject::connect(control.get(), &CMsChatPr::RoomStateChanged, control.get(),
                     [&](const CRoomObject&, std::int32_t state) {
                         if (state == 2)
                             std::fflush(stdout);
                     });
    control->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port.load()), "alice", {}, {}, {});
    QElapsedTimer guard;
    guard.start();
    // The guard timer is not restarted: the 120 s and 180 s deadlines below count from the start
    // of log-on.
    while (control->State() != ConnectionState::LoggedOn && guard.elapsed() < 10000)
        app.processEvents(QEventLoop::AllEvents, 10);
    room = control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#room2"));
    room.EnterRoom(CVariant::String("#room"), CVariant::String(""));
    while (!messagesDone && guard.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 10);
    // Both reports read the clocks when their stage's loop ends, including a loop that ends by
    // deadline.
    Report("room messages", messageCount + 1, events, messages.size(), timer.nsecsElapsed(),
           ThreadCpuSeconds() - cpuStart);

    // Sends the LIST that the peer waits for before writing the listing.
    control->ListRooms(control->NewItemBag());
    while (rows < rowCount && guard.elapsed() < 180000)
        app.processEvents(QEventLoop::AllEvents, 10);
    Report("room listing", rowCount + 1, rows, listing.size(), timer.nsecsElapsed(),
           ThreadCpuSeconds() - cpuStart);

    // The log-off needs the event loop; the peer ends when the connection closes.
    control->Disconnect();
    QElapsedTimer closing;
    closing.start();
    // Keeps the event loop running so the log-off goes out and the peer sees the connection close.
    while (!peer.isFinished() && closing.elapsed() < 15000)
        app.processEvents(QEventLoop::AllEvents, 10);
    peer.wait(5000);
    // Succeeds only if both stages finished before their deadlines.
    return messagesDone && rows >= rowCount ? 0 : 1;
}
