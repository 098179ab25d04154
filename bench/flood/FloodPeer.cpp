/*
 * Acts as a scripted IRC server on loopback for the flood bench. Listen starts two threads: the
 * reader accepts one client, splits its bytes into lines and answers registration, CAP, PING, MODE
 * and WHO, noting JOIN and PONG. The writer sends the byte blocks queued under lock in `outgoing`
 * once a client is accepted. Both kinds of output go through Send, whose writeLock keeps one
 * block's bytes from interleaving with another's. Both threads add their own thread CPU to
 * cpuNanos, so the bench can take the server's share out of the process CPU.
 */
#include "FloodPeer.h"

#include "bench/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

long long ThreadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

FloodPeer::FloodPeer(std::string room) : room(std::move(room)) {}

// Setting stop and shutting the sockets down unblocks the writer's wait, the reader's read and its
// accept, so the joins can return; the client socket is closed only after both threads have
// stopped using it.
FloodPeer::~FloodPeer() {
    stop = true;
    wake.notify_all();
    if (client >= 0)
        ::shutdown(client, SHUT_RDWR);
    if (listener >= 0) {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
    }
    if (writer.joinable())
        writer.join();
    if (reader.joinable())
        reader.join();
    if (client >= 0)
        ::close(client);
}

// Returns 0 and starts no thread when the loopback listener cannot be set up.
int FloodPeer::Listen() {
    const int port = bench::ListenOnLoopback(listener);
    if (port == 0)
        return 0;
    reader = std::thread([this] { Serve(); });
    writer = std::thread([this] { Write(); });
    return port;
}

double FloodPeer::CpuSeconds() const {
    return double(cpuNanos.load()) / 1e9;
}

// Both blocks go on the queue under one lock and the writer sends them in order, so the PING
// follows all of the bytes and its PONG arrives only after the client has read them.
void FloodPeer::SendThenPing(std::string bytes, const std::string& token) {
    std::lock_guard guard(lock);
    outgoing.push_back(std::move(bytes));
    outgoing.push_back("PING :" + token + "\r\n");
    wake.notify_all();
}

// Takes the lock because the reader thread inserts into pongs.
bool FloodPeer::Ponged(const std::string& token) {
    std::lock_guard guard(lock);
    return pongs.count(token) != 0;
}

// send may take only part of a block, so it loops; MSG_NOSIGNAL makes a closed socket return an
// error instead of raising SIGPIPE. On the first failure the rest of the block is dropped.
bool FloodPeer::Send(const std::string& bytes) {
    std::lock_guard guard(writeLock);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}

void FloodPeer::Write() {
    for (;;) {
        std::string bytes;
        {
            std::unique_lock guard(lock);
            // Waits until something is queued and a client exists; stop ends the thread even when
            // blocks are still queued.
            wake.wait(guard, [this] { return stop || (!outgoing.empty() && client >= 0); });
            if (stop)
                return;
            bytes = std::move(outgoing.front());
            outgoing.pop_front();
        }
        // Only the send is timed, so time spent waiting for work is not charged to the server.
        const long long before = ThreadCpuNanos();
        Send(bytes);
        const long long spent = ThreadCpuNanos() - before;
        cpuNanos += spent;
    }
}

void FloodPeer::Serve() {
    client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    // Wakes the writer for blocks that were queued before the client connected.
    wake.notify_all();
    std::string buffer;
    char chunk[4096];
    while (!stop) {
        const ssize_t got = ::read(client, chunk, sizeof(chunk));
        // A closed socket or a socket shut down by the destructor ends the thread here.
        if (got <= 0)
            return;
        const long long before = ThreadCpuNanos();
        buffer.append(chunk, std::size_t(got));
        std::size_t end;
        // A partial line stays in buffer until a later chunk brings its newline; a trailing
        // carriage return is removed before handling.
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Handle(line);
        }
        cpuNanos += ThreadCpuNanos() - before;
    }
}

// Only the first two words are parsed: "PING :abc" gives command "PING" and first ":abc", and the
// reply is ":irc.bench PONG irc.bench :abc", with the bool index skipping one colon.
void FloodPeer::Handle(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    std::string first;
    words >> command >> first;
    if (command == "NICK") {
        nick = first.empty() || first[0] != ':' ? first : first.substr(1);
    } else if (command == "CAP" && first == "LS") {
        Send(":irc.bench CAP * LS :\r\n");
    } else if (command == "PING") {
        Send(":irc.bench PONG irc.bench :" +
             (first.empty() ? first : first.substr(first[0] == ':')) + "\r\n");
    } else if (command == "PONG") {
        // The token is the text after the last space: "PONG irc.bench :room" records "room".
        const std::string token = line.substr(line.rfind(' ') + 1);
        std::lock_guard guard(lock);
        pongs.insert(token[0] == ':' ? token.substr(1) : token);
    } else if (command == "JOIN" && line.find(room) != std::string::npos) {
        joinAsked = true;
    } else if (command == "MODE" && first == room && line == "MODE " + room) {
        Send(":irc.bench 324 " + nick + " " + room + " +nt\r\n");
    } else if (command == "WHO") {
        Send(":irc.bench 315 " + nick + " " + first + " :End of WHO list\r\n");
    } else if (command == "USER" && !registered) {
        Send(":irc.bench 001 " + nick + " :Welcome " + nick + "!u@127.0.0.1\r\n:irc.bench 002 " +
             nick + " :Your host is irc.bench\r\n:irc.bench 003 " + nick +
             " :Created today\r\n:irc.bench 004 " + nick +
             " irc.bench 1 iow ovimnst\r\n:irc.bench 005 " + nick +
             " CHANTYPES=# PREFIX=(ov)@+ NETWORK=Bench :are supported\r\n:irc.bench 422 " + nick +
             " :No MOTD\r\n");
        registered = true;
    }
}

// After echoing the JOIN, the member list is split into 353 lines of at most 500 characters. Own
// nick comes first with "@", followed by member1 to member(members-1). Every 50th member gets "@"
// and every other 7th gets "+", so member350 gets "@".
std::string FloodPeer::RoomAnswer(int members) const {
    std::string out = ":" + nick + "!u@127.0.0.1 JOIN :" + room + "\r\n";
    const std::string head = ":irc.bench 353 " + nick + " = " + room + " :";
    std::string line = head + "@" + nick;
    for (int i = 1; i < members; ++i) {
        const std::string name = std::string(i % 50 == 0  ? "@"
                                             : i % 7 == 0 ? "+"
                                                          : "") +
                                 "member" + std::to_string(i);
        // The extra 1 counts the separating space, so a joined line never passes 500 characters.
        if (line.size() + name.size() + 1 > 500) {
            out += line + "\r\n";
            line = head + name;
        } else {
            line += " " + name;
        }
    }
    out += line + "\r\n";
    out += ":irc.bench 366 " + nick + " " + room + " :End of NAMES list.\r\n";
    return out;
}

std::string FloodPeer::Flood(int lines) const {
    // The same traffic as the side-by-side benchmark's.
    static const std::vector<std::string> words = {
        "hello", "everyone", "how",         "is",    "the",   "release", "going", "today",
        "we",    "merged",   "the",         "fix",   "for",   "the",     "crash", "and",
        "the",   "new",      "translation", "cache", "looks", "fine"};
    std::string out;
    // About 90 bytes per line is reserved up front, so the string rarely grows during the loop.
    out.reserve(std::size_t(lines) * 90);
    for (int i = 0; i < lines; ++i) {
        std::string text;
        for (int k = 0; k < 6 + i % 9; ++k) {
            if (k > 0)
                text += ' ';
            text += words[std::size_t((i * 7 + k) % int(words.size()))];
        }
        out += ":member" + std::to_string(1 + i % 200) + "!u@127.0.0.1 PRIVMSG " + room + " :" +
               text + " " + std::to_string(i) + "\r\n";
    }
    return out;
}
