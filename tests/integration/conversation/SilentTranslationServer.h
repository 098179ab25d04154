#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A translation server that never answers: it listens on loopback and leaves every connection
// waiting in its backlog, so a call connects, sends its bind and then waits for a reply that
// never comes. Closing it resets those connections, which ends the waiting calls at once.
class SilentTranslationServer {
public:
    SilentTranslationServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 64) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            Close();
            return;
        }
        port = ntohs(address.sin_port);
    }
    ~SilentTranslationServer() { Close(); }
    SilentTranslationServer(const SilentTranslationServer&) = delete;
    SilentTranslationServer& operator=(const SilentTranslationServer&) = delete;

    quint16 Port() const { return port; }
    void Close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
    quint16 port = 0;
};
