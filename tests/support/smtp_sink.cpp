#include "support/smtp_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "base/strings.h"

namespace qv::test {

namespace {

std::string DecodeBase64(std::string_view text) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const size_t value = kAlphabet.find(c);
        if (value == std::string_view::npos) continue;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xff);
        }
    }
    return out;
}

// Reads one line ending in CRLF; false when the client went away.
bool ReadLine(int client, std::string& pending, std::string& line) {
    for (;;) {
        if (const size_t end = pending.find("\r\n"); end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 2);
            return true;
        }
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<size_t>(got));
    }
}

void Say(int client, std::string_view text) { ::send(client, text.data(), text.size(), MSG_NOSIGNAL); }

std::string Between(const std::string& line, char open, char close) {
    const size_t start = line.find(open);
    const size_t end = line.find(close, start == std::string::npos ? 0 : start);
    return start == std::string::npos || end == std::string::npos ? "" : line.substr(start + 1, end - start - 1);
}

}  // namespace

SmtpSink::SmtpSink() {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(_listener, 8) != 0 || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the SMTP sink cannot listen");
    }
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { Serve(); });
}

SmtpSink::~SmtpSink() {
    _stopping = true;
    _thread.join();
    ::close(_listener);
}

std::vector<SmtpSink::Received> SmtpSink::WaitFor(size_t count, double seconds) {
    std::unique_lock lock(_mutex);
    _arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _received.size() >= count; });
    return _received;
}

void SmtpSink::Serve() {
    while (!_stopping) {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0) continue;
        Converse(client);
        ::close(client);
    }
}

void SmtpSink::Converse(int client) {
    Say(client, "220 sink ESMTP\r\n");
    std::string pending, line;
    Received mail;
    while (ReadLine(client, pending, line)) {
        const std::string verb = ToUpper(line.substr(0, line.find(' ')));
        if (verb == "EHLO" || verb == "HELO") {
            Say(client, "250-sink\r\n250 AUTH PLAIN\r\n");
        } else if (verb == "AUTH") {
            std::string response = line.size() > 11 ? line.substr(11) : "";
            if (response.empty()) {
                Say(client, "334 \r\n");
                if (!ReadLine(client, pending, response)) return;
            }
            const std::string plain = DecodeBase64(response);  // authzid NUL user NUL password
            const size_t first = plain.find('\0');
            const size_t second = plain.find('\0', first + 1);
            mail.user = plain.substr(first + 1, second - first - 1);
            mail.password = plain.substr(second + 1);
            Say(client, "235 2.7.0 accepted\r\n");
        } else if (verb == "MAIL") {
            mail.from = Between(line, '<', '>');
            Say(client, "250 ok\r\n");
        } else if (verb == "RCPT") {
            mail.to.push_back(Between(line, '<', '>'));
            Say(client, "250 ok\r\n");
        } else if (verb == "DATA") {
            Say(client, "354 go on\r\n");
            while (ReadLine(client, pending, line) && line != ".") mail.message += line + "\r\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(_dataDelayMs.load()));
            Say(client, "250 kept\r\n");
            {
                std::lock_guard lock(_mutex);
                _received.push_back(mail);
            }
            _arrived.notify_all();
            mail.to.clear();
            mail.message.clear();
        } else if (verb == "QUIT") {
            Say(client, "221 bye\r\n");
            return;
        } else {
            Say(client, "250 ok\r\n");
        }
    }
}

}  // namespace qv::test
