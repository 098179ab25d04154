#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A scripted IRC server on loopback, on a thread of its own so its work is not the client's:
// it welcomes one client, answers JOIN (single or comma-joined rooms), MODE and PING, and once
// told to, sends the rooms' traffic at a steady rate, spread evenly over the rooms.
class SoakPeer {
public:
    SoakPeer(std::vector<std::string> rooms, std::vector<std::string> texts, int membersPerRoom);
    ~SoakPeer();

    // Listens on a free loopback port; 0 when it cannot.
    int Listen();
    int JoinedRooms() const { return joined; }
    // Starts sending `linesPerSecond` lines in total; keeps on until Stop().
    void StartTraffic(int linesPerSecond);
    void Stop();
    long long LinesSent() const { return sent; }

private:
    void Serve();
    void Handle(const std::string& line);
    void Join(const std::string& room);
    void Pace();
    bool Send(const std::string& text);

    std::vector<std::string> rooms;
    std::vector<std::string> texts;
    int membersPerRoom;
    int listener = -1;
    std::atomic<int> client{-1};
    std::atomic<bool> stop{false};
    std::atomic<int> joined{0};
    std::atomic<int> rate{0};
    std::atomic<long long> sent{0};
    std::thread reader;
    std::thread writer;
};
