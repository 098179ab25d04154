/*
 * Plays a one-client IRC server over two threads that share the client socket. Listen opens the
 * loopback socket and starts the reader, which accepts the client, splits what it reads into CR LF
 * lines and answers them. StartTraffic starts the writer, which sends paced PRIVMSG batches. Both
 * threads write only through Send, which holds writeLock so a batch and a reply never mix. Stop
 * sets the flag, shuts the sockets down so blocked calls return, and joins both threads; the
 * destructor calls it.
 */
#include "SoakPeer.h"

#include "bench/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reader and writer threads both write to the socket; whole lines must not interleave.
std::mutex writeLock;

} // namespace

SoakPeer::SoakPeer(std::vector<std::string> rooms, std::vector<std::string> texts,
                   int membersPerRoom)
    : rooms(std::move(rooms)), texts(std::move(texts)), membersPerRoom(membersPerRoom) {}

SoakPeer::~SoakPeer() {
    Stop();
}

// shutdown wakes a reader blocked in read and makes the writer's next write fail, so both threads
// end. A second call, as from the destructor after Stop, finds the listener at -1 and nothing left
// to join.
void SoakPeer::Stop() {
    stop = true;
    if (client >= 0)
        ::shutdown(client, SHUT_RDWR);
    if (listener >= 0) {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        listener = -1;
    }
    if (writer.joinable())
        writer.join();
    if (reader.joinable())
        reader.join();
}

int SoakPeer::Listen() {
    const int port = bench::ListenOnLoopback(listener);
    if (port == 0)
        return 0;
    // The reader starts only once listening worked.
    reader = std::thread([this] { Serve(); });
    return port;
}

void SoakPeer::StartTraffic(int linesPerSecond) {
    rate = linesPerSecond;
    writer = std::thread([this] { Pace(); });
}

void SoakPeer::Serve() {
    client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    std::string buffer;
    char chunk[4096];
    while (!stop) {
        const ssize_t got = ::read(client, chunk, sizeof(chunk));
        // Zero at end of stream or below zero on error ends the reader, and with it any replies.
        if (got <= 0)
            return;
        buffer.append(chunk, std::size_t(got));
        std::size_t end;
        // Only whole CR LF lines are handled; a partial line stays in the buffer until the next
        // read completes it.
        while ((end = buffer.find("\r\n")) != std::string::npos) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            Handle(line);
        }
    }
}

void SoakPeer::Handle(const std::string& line) {
    if (line.rfind("USER ", 0) == 0) {
        Send(":irc.soak 001 me :Welcome me!me@127.0.0.1\r\n"
             ":irc.soak 005 me CHANTYPES=# TARGMAX=JOIN: :are supported\r\n"
             ":irc.soak 376 me :End of MOTD\r\n");
    } else if (line.rfind("JOIN ", 0) == 0) {
        // The room list is cut at the first space, which drops keys, and then split on commas.
        // "JOIN #a,#b key" gives Join("#a") and Join("#b"). After the last name the comma index
        // equals size, so start goes past it and the loop ends.
        std::string list = line.substr(5);
        list = list.substr(0, list.find(' '));
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            Join(list.substr(start, comma - start));
            start = comma + 1;
        }
    } else if (line.rfind("MODE ", 0) == 0 && line.find(' ', 5) == std::string::npos) {
        Send(":irc.soak 324 me " + line.substr(5) + " +nt\r\n");
    } else if (line.rfind("PING ", 0) == 0) {
        Send(":irc.soak PONG irc.soak " + line.substr(5) + "\r\n");
    }
}

void SoakPeer::Join(const std::string& room) {
    // "me" is listed as operator, followed by user1 to user(membersPerRoom - 1), so the list has
    // exactly membersPerRoom names.
    std::string names = ":irc.soak 353 me = " + room + " :@me";
    for (int i = 1; i < membersPerRoom; ++i)
        names += " user" + std::to_string(i);
    Send(":me!me@127.0.0.1 JOIN :" + room + "\r\n" + names + "\r\n:irc.soak 366 me " + room +
         " :End of NAMES list\r\n");
    ++joined;
}

void SoakPeer::Pace() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long long next = 0;
    std::string batch;
    while (!stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long long due = static_cast<long long>(seconds * rate);
        batch.clear();
        for (; next < due; ++next) {
            const std::size_t room = std::size_t(next) % rooms.size();
            const int member =
                1 + int((next / static_cast<long long>(rooms.size())) % (membersPerRoom - 1));
            batch += ":user" + std::to_string(member) + "!u@127.0.0.1 PRIVMSG " + rooms[room] +
                     " :" + texts[std::size_t(next) % texts.size()] + " " + std::to_string(next) +
                     "\r\n";
        }
        // When a write fails the writer ends, and `sent` keeps the count of the last batch that
        // was written.
        if (!batch.empty() && !Send(batch))
            return;
        sent = next;
    }
}

bool SoakPeer::Send(const std::string& text) {
    // Loops over partial writes so the whole text goes out under the lock.
    std::lock_guard<std::mutex> hold(writeLock);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(client, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}
