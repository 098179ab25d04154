#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// A scripted IRC server on loopback, on threads of its own so that its work is not counted as
// the client's: it welcomes one client, holds its JOIN of the room until told, answers MODE, WHO
// and PING, and writes whatever it is handed (a room's names, a flood) in order. It notes the
// PONG of each PING it sends, so the caller can tell when the client has handled everything
// written before.
class FloodPeer {
public:
    explicit FloodPeer(std::string room);
    ~FloodPeer();

    // Listens on a free loopback port; 0 when it cannot.
    int Listen();
    bool Registered() const { return registered; }
    bool JoinAsked() const { return joinAsked; }
    const std::string& Nickname() const { return nick; }
    // Queues bytes to write (with their line ends), then a PING with token.
    void SendThenPing(std::string bytes, const std::string& token);
    bool Ponged(const std::string& token);
    // CPU seconds the peer's own threads used so far.
    double CpuSeconds() const;

    // The JOIN answer of a room with `members` names, in 353 lines of under 500 bytes.
    std::string RoomAnswer(int members) const;
    // `lines` PRIVMSG lines from 200 senders, each text ending in its index.
    std::string Flood(int lines) const;

private:
    void Serve();
    void Write();
    void Handle(const std::string& line);
    bool Send(const std::string& bytes);

    std::string room;
    std::string nick = "bench";
    int listener = -1;
    std::atomic<int> client{-1};
    std::atomic<bool> stop{false};
    std::atomic<bool> registered{false};
    std::atomic<bool> joinAsked{false};
    std::atomic<long long> cpuNanos{0};
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::string> outgoing;
    std::set<std::string> pongs;
    std::mutex writeLock;
    std::thread reader;
    std::thread writer;
};
