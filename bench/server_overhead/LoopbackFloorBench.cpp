// Prints what the bare pieces of a call through the translation server cost on this machine,
// without any of its code: a system call, a loopback TCP round trip between two threads (two
// wake-ups), the same with the answering thread handing each request to a third thread (three
// wake-ups, the shape of a call through the server), and a pipe round trip to a child process
// (one wake-up of this process, the shape of a direct engine call). Each as the median wall time
// and this process's CPU time per round trip, with its voluntary context switches.
//
//   loopback_floor_bench [round trips, default 20000]
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

long switches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Runs the round trip `count` times and prints the median wall, CPU and switches per trip.
template <class Trip> void measure(const char* label, int count, Trip&& trip) {
    std::vector<double> wall;
    wall.reserve(size_t(count));
    const double cpu = cpuMicros();
    const long before = switches();
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        trip();
        wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double cpuPer = (cpuMicros() - cpu) / count;
    const double switchesPer = double(switches() - before) / count;
    std::sort(wall.begin(), wall.end());
    std::printf("%-46s %9.1f %9.1f %9.2f\n", label, wall[wall.size() / 2], cpuPer, switchesPer);
}

void sendByte(int fd) {
    const char byte = 1;
    while (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
    }
}

bool receiveByte(int fd) {
    char byte = 0;
    pollfd entry{fd, POLLIN, 0};
    ::poll(&entry, 1, -1);
    return ::recv(fd, &byte, 1, 0) == 1;
}

void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A connected pair of loopback TCP sockets.
bool tcpPair(int& client, int& server) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), size) != 0)
        return false;
    server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    noDelay(client);
    noDelay(server);
    return server >= 0;
}

// The answering thread replies itself: two wake-ups per trip.
void tcpTwoThreads(int count) {
    int client = -1, server = -1;
    if (!tcpPair(client, server))
        return;
    std::thread answerer([server] {
        while (receiveByte(server))
            sendByte(server);
    });
    measure("tcp round trip, 2 threads", count, [&] {
        sendByte(client);
        receiveByte(client);
    });
    ::shutdown(client, SHUT_RDWR);
    answerer.join();
    ::close(client);
    ::close(server);
}

// The answering thread hands each request to a worker that replies: three wake-ups per trip.
void tcpThreeThreads(int count) {
    int client = -1, server = -1;
    if (!tcpPair(client, server))
        return;
    std::mutex mutex;
    std::condition_variable wake;
    int jobs = 0;
    bool done = false;
    std::thread worker([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return done || jobs > 0; });
            if (done)
                return;
            --jobs;
            lock.unlock();
            sendByte(server);
        }
    });
    std::thread network([&] {
        while (receiveByte(server)) {
            {
                std::lock_guard lock(mutex);
                ++jobs;
            }
            wake.notify_one();
        }
        std::lock_guard lock(mutex);
        done = true;
        wake.notify_one();
    });
    measure("tcp round trip, hand-off to a 3rd thread", count, [&] {
        sendByte(client);
        receiveByte(client);
    });
    ::shutdown(client, SHUT_RDWR);
    network.join();
    worker.join();
    ::close(client);
    ::close(server);
}

// A child process echoes through pipes: one wake-up of this process per trip.
void pipeChild(int count) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        char byte = 0;
        while (::read(toChild[0], &byte, 1) == 1 && ::write(fromChild[1], &byte, 1) == 1) {
        }
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    measure("pipe round trip to a child process", count, [&] {
        char byte = 1;
        if (::write(toChild[1], &byte, 1) != 1)
            return;
        pollfd entry{fromChild[0], POLLIN, 0};
        ::poll(&entry, 1, -1);
        if (::read(fromChild[0], &byte, 1) != 1)
            return;
    });
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::waitpid(child, nullptr, 0);
}

void systemCall(int count) {
    int client = -1, server = -1;
    if (!tcpPair(client, server))
        return;
    measure("one system call (poll, nothing ready)", count, [&] {
        pollfd entry{client, POLLIN, 0};
        ::poll(&entry, 1, 0);
    });
    ::close(client);
    ::close(server);
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%d round trips each; median wall us, cpu us and context switches per trip\n",
                count);
    std::printf("%-46s %9s %9s %9s\n", "", "wall", "cpu", "switches");
    systemCall(count);
    pipeChild(count);
    tcpTwoThreads(count);
    tcpThreeThreads(count);
    return 0;
}
