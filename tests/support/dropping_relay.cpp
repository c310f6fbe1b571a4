/*
 * Stands between a client and a service on the loopback address, passes whole HTTP messages both
 * ways and loses chosen calls on demand. One thread accepts clients and starts a thread for each,
 * which reads a request, forwards it and returns the answer until either side ends. A test arms
 * losses by function name and later asks how often a function was answered; those two lists are
 * shared with the connection threads under one lock. Waits on the listener and for incoming data
 * last at most 50 ms at a time, so that the threads notice when the relay stops.
 */
#include "support/dropping_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "base/strings.h"

namespace qv::test {
namespace {

constexpr std::string_view kFunctionsPath = "/v1/functions/";
constexpr std::string_view kHeadEnd = "\r\n\r\n";
// A head that promises more than ever comes: the client sees an answer cut short.
constexpr std::string_view kCutAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{";

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A send may take only part of the bytes, so it repeats with the rest. MSG_NOSIGNAL turns a closed
// peer into a false result, where SIGPIPE would by default end the whole test process.
bool SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// Lines are split at the line feed, and Trim removes the carriage return left on the value. A head
// without this field counts as having no body.
size_t ContentLength(std::string_view head) {
    for (std::string_view line : Split(head, '\n')) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !EqualsIgnoreCase(Trim(line.substr(0, colon)), "Content-Length"))
            continue;
        return static_cast<size_t>(std::stoul(Trim(line.substr(colon + 1))));
    }
    return 0;
}

// The function that a request's line names, or empty.
std::string FunctionOf(std::string_view head) {
    const size_t start = head.find(kFunctionsPath);
    const size_t line = head.find("\r\n");
    // The path must stand in the first line; the same text in a later header does not count.
    if (start == std::string_view::npos || start > line) return {};
    const std::string_view rest = head.substr(start + kFunctionsPath.size());
    // The name ends at the first space or question mark: "/v1/functions/spin?x=1 HTTP/1.1" gives
    // "spin". A mark that is absent yields npos, the largest value, so the other one wins.
    return std::string(rest.substr(0, std::min(rest.find(' '), rest.find('?'))));
}

// Reads one whole message (head and body by its Content-Length) from the socket; what came after it stays in `buffer`.
// Nothing when the other side ended or the relay stops.
std::optional<std::string> ReadMessage(int socket, std::string& buffer, const std::atomic<bool>& stopping) {
    for (;;) {
        // The buffer is checked before the socket, since an earlier read may already have brought
        // in the whole next message.
        if (const size_t end = buffer.find(kHeadEnd); end != std::string::npos) {
            // With the blank line found at 100 and a length of 64, the message takes 100 + 4 + 64
            // = 168 bytes.
            const size_t size = end + kHeadEnd.size() + ContentLength(std::string_view(buffer).substr(0, end));
            if (buffer.size() >= size) {
                std::string message = buffer.substr(0, size);
                buffer.erase(0, size);
                return message;
            }
        }
        pollfd waiting{socket, POLLIN, 0};
        if (stopping) return std::nullopt;
        if (::poll(&waiting, 1, 50) <= 0) continue;
        char bytes[16384];
        const ssize_t received = ::recv(socket, bytes, sizeof bytes, 0);
        if (received <= 0) return std::nullopt;
        buffer.append(bytes, static_cast<size_t>(received));
    }
}

// Accepts a socket that was never opened, and leaves -1 behind so that a second call does nothing.
void Close(int& socket) {
    if (socket >= 0) ::close(socket);
    socket = -1;
}

}  // namespace

DroppingRelay::DroppingRelay(uint16_t servicePort) : _servicePort(servicePort) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free one; getsockname then writes the chosen port back into
    // this address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(_listener, 16) != 0 || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the dropping relay cannot listen");
    }
    _port = ntohs(address.sin_port);
    // Started last, because the thread uses the listener at once.
    _acceptor = std::thread([this] { Accept(); });
}

DroppingRelay::~DroppingRelay() {
    _stopping = true;
    // The acceptor goes first: it adds to the list of connections, which must not grow while the
    // loop below joins them. The listener is closed only when nobody polls it any more.
    _acceptor.join();
    for (std::thread& connection : _connections) connection.join();
    ::close(_listener);
}

void DroppingRelay::DropNext(std::string function, Loses what) {
    const std::lock_guard hold(_lock);
    // Each entry is used up by one call. Arming a function twice loses its next two calls, in the
    // order they were armed.
    _armed.push_back({std::move(function), what});
}

int DroppingRelay::Answered(const std::string& function) const {
    const std::lock_guard hold(_lock);
    return static_cast<int>(std::ranges::count(_answered, function));
}

void DroppingRelay::Accept() {
    while (!_stopping) {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        _connections.emplace_back([this, client] { Relay(client); });
    }
}

void DroppingRelay::Relay(int client) {
    std::string fromClient;
    std::string fromService;
    int service = -1;
    while (const std::optional<std::string> request = ReadMessage(client, fromClient, _stopping)) {
        const std::string function = FunctionOf(*request);
        std::optional<Loses> loss;
        {
            // Held only to look up and remove the entry, so a slow service does not block the
            // other connections.
            const std::lock_guard hold(_lock);
            const auto armed = std::ranges::find(_armed, function, &Drop::function);
            if (!function.empty() && armed != _armed.end()) {
                loss = armed->loss;
                _armed.erase(armed);
            }
        }
        // The request is not forwarded, so the service never learns of this call. An empty loss
        // equals neither kind.
        if (loss == Loses::TheCall) {
            ++_dropped;
            SendAll(client, kCutAnswer);
            break;
        }
        // The connection to the service is opened for the first call that is forwarded and kept
        // for the later ones of this client.
        if (service < 0) {
            service = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = Loopback(_servicePort);
            if (::connect(service, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) break;
            fromService.clear();
        }
        const std::optional<std::string> answer =
            SendAll(service, *request) ? ReadMessage(service, fromService, _stopping) : std::nullopt;
        if (!answer) break;
        // Here the service has already handled the call and only the client is left without its
        // answer. The call is not counted as answered.
        if (loss == Loses::TheAnswer) {
            ++_dropped;
            SendAll(client, kCutAnswer);
            break;
        }
        if (!function.empty()) {
            const std::lock_guard hold(_lock);
            // Recorded before the answer is sent, so a client that has received it will already
            // find it counted.
            _answered.push_back(function);
        }
        if (!SendAll(client, *answer)) break;
    }
    Close(service);
    // After a cut answer this close is what ends it: 64 bytes were promised and one was sent.
    Close(client);
}

}  // namespace qv::test
