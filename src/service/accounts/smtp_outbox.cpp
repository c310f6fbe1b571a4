// Mail through a relay, by libcurl's SMTP. The login is read from a file at the start, so that it never stands on the
// command line; TLS is required for a relay anywhere but on this machine. A try is watched against a deadline of its
// own, so that a relay that takes the message and never answers holds it no longer than that, and a stop cuts it.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "base/strings.h"
#include "service/accounts/mail_outbox.h"

namespace qv::service {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Login {
    std::string user;
    std::string password;
};

// "USER:PASSWORD" on the file's first line.
Login ReadLogin(const std::string& file) {
    if (file.empty()) return {};
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) throw std::runtime_error("the SMTP login cannot be read from " + file);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
        throw std::runtime_error("the SMTP login file must hold USER:PASSWORD on its first line");
    }
    return {line.substr(0, colon), line.substr(colon + 1)};
}

std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return "";
    std::string host = url.substr(start + 3);
    host = host.substr(0, host.find_first_of("/?"));
    if (host.starts_with('[')) return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.find(':'));
}

// An address of this machine's loopback, written as an address: a name that only begins like one is a name.
bool IsLoopback(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The message, handed to libcurl piece by piece.
struct Upload {
    const std::string& text;
    size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t step = std::min(size * count, upload->text.size() - upload->sent);
    std::copy_n(upload->text.data() + upload->sent, step, buffer);
    upload->sent += step;
    return step;
}

// The relay's last line, which tells why it refused; what the service sends (its login among it) is never kept.
int KeepReply(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) *static_cast<std::string*>(user) = OneLine(line.substr(0, 200));
    return 0;
}

// The connection of the try in flight, which a stop or the try's deadline cuts: libcurl waits for the relay's last
// reply by itself, without asking anyone, and its own timeouts have not always bounded that wait.
class Connection {
public:
    // Until `End`, the connection is cut once `stop` is set (by `Cut`) or at `deadline`, by a watch of its own.
    void Begin(const std::atomic<bool>& stop, SteadyClock::time_point deadline) {
        _stop = &stop;
        _over = false;
        _timedOut = false;
        _watch = std::thread([this, deadline] {
            std::unique_lock lock(_mutex);
            if (_ended.wait_until(lock, deadline, [&] { return _over; })) return;
            _timedOut = true;
            ShutDown();
        });
    }
    // Answers whether the deadline cut it.
    bool End() {
        {
            std::lock_guard lock(_mutex);
            _over = true;
        }
        _ended.notify_all();
        _watch.join();
        return _timedOut;
    }
    void Cut() {
        std::lock_guard lock(_mutex);
        ShutDown();
    }

    static curl_socket_t Open(void* user, curlsocktype, curl_sockaddr* address) {
        auto* connection = static_cast<Connection*>(user);
        const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        std::lock_guard lock(connection->_mutex);
        connection->_socket = socket;
        if (*connection->_stop || connection->_timedOut) connection->ShutDown();
        return socket;
    }
    static int Close(void* user, curl_socket_t socket) {
        auto* connection = static_cast<Connection*>(user);
        std::lock_guard lock(connection->_mutex);
        if (connection->_socket == socket) connection->_socket = CURL_SOCKET_BAD;
        return ::close(socket);
    }

private:
    void ShutDown() {
        if (_socket != CURL_SOCKET_BAD) ::shutdown(_socket, SHUT_RDWR);
    }

    std::mutex _mutex;
    std::condition_variable _ended;
    std::thread _watch;
    curl_socket_t _socket = CURL_SOCKET_BAD;
    const std::atomic<bool>* _stop = nullptr;
    bool _over = false;
    bool _timedOut = false;
};

// A reply of 5xx refuses the mail for good and one of 4xx for now; a try that ended without either met no relay
// that answered, and the mails behind it would meet the same.
Delivery Judge(CURL* handle, CURLcode result, std::string reply) {
    if (result == CURLE_OK) return {};
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 500 && code < 600) return {Delivery::Outcome::Refused, std::move(reply), false};
    if (code >= 400 && code < 500) return {Delivery::Outcome::Deferred, std::move(reply), false};
    std::string what = curl_easy_strerror(result);
    if (!reply.empty()) what += " (after \"" + reply + "\")";
    return {Delivery::Outcome::Deferred, what, true};
}

class SmtpOutbox final : public MailOutbox {
public:
    explicit SmtpOutbox(const SmtpSettings& settings)
        : _url(settings.url),
          _login(ReadLogin(settings.loginFile)),
          _from(settings.from),
          _caFile(settings.caFile),
          _sendSeconds(settings.sendSeconds) {
        if (const std::string fault = SmtpUrlFault(_url); !fault.empty()) throw std::runtime_error(fault);
        const std::string host = HostOf(_url);
        if (_from.empty()) _from = _login.user.find('@') != std::string::npos ? _login.user : "quorvane@" + host;
        _tls = RelayNeedsTls(_url) ? CURLUSESSL_ALL : CURLUSESSL_TRY;
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    const std::string& Sender() const override { return _from; }
    void Interrupt() override { _connection.Cut(); }

    Delivery Deliver(const std::string& recipient, const std::string& message, const std::atomic<bool>& stop) override {
        const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) return {Delivery::Outcome::Deferred, "libcurl could not start a transfer", true};
        curl_slist* recipients = curl_slist_append(nullptr, ("<" + OneLine(recipient) + ">").c_str());
        const std::unique_ptr<curl_slist, void (*)(curl_slist*)> kept(recipients, curl_slist_free_all);
        Upload upload{message, 0};
        std::string reply;
        const std::string from = "<" + OneLine(_from) + ">";
        Configure(curl.get(), from, recipients, upload, reply);
        _connection.Begin(stop, SteadyClock::now() + std::chrono::milliseconds(BoundMs()));
        const CURLcode result = curl_easy_perform(curl.get());
        const bool timedOut = _connection.End() || result == CURLE_OPERATION_TIMEDOUT;
        if (stop || timedOut) {
            std::string what = stop ? "the service stopped before the relay answered"
                                    : fmt::format("the relay did not answer within {} s", _sendSeconds);
            if (!reply.empty()) what += " (after \"" + reply + "\")";
            return {Delivery::Outcome::Deferred, what, true};
        }
        return Judge(curl.get(), result, reply);
    }

private:
    int64_t BoundMs() const { return static_cast<int64_t>(_sendSeconds * 1000); }

    void Configure(CURL* handle, const std::string& from, curl_slist* recipients, Upload& upload, std::string& reply) {
        curl_easy_setopt(handle, CURLOPT_URL, _url.c_str());
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(_tls));
        if (!_caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, _caFile.c_str());
        if (!_login.user.empty()) {
            curl_easy_setopt(handle, CURLOPT_USERNAME, _login.user.c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, _login.password.c_str());
        }
        curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUpload);
        curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(BoundMs()));
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, Connection::Open);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &_connection);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, Connection::Close);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &_connection);
        // The relay's replies come through the debug stream alone, which is never printed.
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, KeepReply);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &reply);
    }

    std::string _url;
    Login _login;
    std::string _from;
    std::string _caFile;
    double _sendSeconds;
    curl_usessl _tls = CURLUSESSL_ALL;
    Connection _connection;  // of the one try at a time, on the mail thread
};

}  // namespace

std::string SmtpUrlFault(const std::string& url) {
    if (!url.starts_with("smtp://") && !url.starts_with("smtps://"))
        return "--smtp takes an smtp:// or smtps:// address";
    if (HostOf(url).empty()) return "--smtp names no host";
    if (url.substr(0, url.find_first_of("/?", url.find("://") + 3)).find('@') != std::string::npos) {
        return "--smtp takes no login, which would stand on the command line; --smtp-login FILE";
    }
    return "";
}

bool RelayNeedsTls(const std::string& url) { return !IsLoopback(HostOf(url)); }

std::unique_ptr<MailOutbox> OpenSmtpOutbox(const SmtpSettings& settings) {
    return std::make_unique<SmtpOutbox>(settings);
}

}  // namespace qv::service
