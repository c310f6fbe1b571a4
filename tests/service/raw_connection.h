// A bare TCP connection to the service, for what a well-behaved client never sends: nothing at all, or broken HTTP.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::test {

class RawConnection {
public:
    // From `from`, one of loopback's addresses.
    RawConnection(uint16_t port, const char* from = "127.0.0.1") : _fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in local{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {}};
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        _connected = _fd >= 0 && bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     connect(_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawConnection() {
        if (_fd >= 0) close(_fd);
    }
    RawConnection(const RawConnection&) = delete;

    bool Connected() const { return _connected; }
    bool Send(std::string_view data) {
        while (!data.empty()) {
            const ssize_t sent = send(_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }
    // What arrives until the service closes the connection or `limitMs` pass without a byte.
    std::string Receive(int limitMs) {
        std::string received;
        pollfd wait{_fd, POLLIN, 0};
        while (poll(&wait, 1, limitMs) > 0) {
            char chunk[4096];
            const ssize_t got = recv(_fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                _closed = true;
                break;
            }
            received.append(chunk, static_cast<size_t>(got));
        }
        return received;
    }
    // After Receive: whether the service closed the connection.
    bool Closed() const { return _closed; }

private:
    int _fd;
    bool _connected = false;
    bool _closed = false;
};

// The status of the first answer in `received`, or 0.
inline int StatusOf(const std::string& received) {
    if (!received.starts_with("HTTP/1.1 ") || received.size() < 12) return 0;
    return std::stoi(received.substr(9, 3));
}

}  // namespace qv::test
