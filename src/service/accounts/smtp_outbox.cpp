// Mail through a relay, by libcurl's SMTP. The login is read from a file at the start, so that it never stands on the
// command line; TLS is required for a relay anywhere but on this machine. A try is watched against a deadline of its
// own, so that a relay that takes the message and never answers holds it no longer than that, and a stop cuts it.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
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

// What the relay answered: its last line, or the line that refused (what follows a refusal, such as the answer to
// QUIT, tells nothing of it), and whether it took the message. What the service sends (its login among it) is never
// kept.
struct RelayReplies {
    std::string last;
    std::string refusal;
    bool dataOpen = false;  // the relay said 354: the next reply is the verdict on the message
    bool taken = false;     // it answered 2xx to the end of the message: the mail is the relay's

    const std::string& Reason() const { return refusal.empty() ? last : refusal; }
    void Note(const std::string& line) {
        last = OneLine(line.substr(0, 200));
        // "250-..." continues a reply; "250 ..." (or a bare "250") ends it.
        const bool final = line.size() == 3 || (line.size() > 3 && line[3] == ' ');
        if (!final) return;
        if (line[0] == '4' || line[0] == '5') {
            refusal = last;
        } else if (!line.starts_with("221")) {
            // The client went on past the refusal (HELO after a refused EHLO): it refused nothing. 221 answers QUIT.
            refusal.clear();
        }
        if (dataOpen) {
            taken = taken || line[0] == '2';
            dataOpen = false;
        } else if (line.starts_with("354")) {
            dataOpen = true;
        }
    }
};

int KeepReply(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) static_cast<RelayReplies*>(user)->Note(line);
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
// that answered, and the mails behind it would meet the same. What libcurl wrote of the failure says more than the
// name of its code: which certificate was refused, and why. `lastCode` is libcurl's code of the relay's last reply.
Delivery Judge(CURLcode result, long lastCode, const RelayReplies& replies, const char* error) {
    if (result == CURLE_OK) return {};
    const long code =
        replies.refusal.empty() ? lastCode : std::strtol(replies.refusal.substr(0, 3).c_str(), nullptr, 10);
    if (code >= 500 && code < 600) return {Delivery::Outcome::Refused, replies.Reason(), false};
    if (code >= 400 && code < 500) return {Delivery::Outcome::Deferred, replies.Reason(), false};
    std::string what = *error ? OneLine(error) : curl_easy_strerror(result);
    if (!replies.Reason().empty()) what += " (after \"" + replies.Reason() + "\")";
    return {Delivery::Outcome::Deferred, what, true};
}

// The file that --smtp-ca names must hold certificates: libcurl would take a folder or a file of anything for no
// certificate at all, and refuse every relay.
std::string CaFileFault(const std::string& file) {
    if (std::filesystem::is_directory(file))
        return "--smtp-ca names a folder, " + file + "; it takes a file of PEM certificates";
    const std::unique_ptr<BIO, int (*)(BIO*)> in(BIO_new_file(file.c_str(), "r"), BIO_free);
    if (!in) return "the SMTP certificates cannot be read from " + file;
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(in.get(), nullptr, nullptr, nullptr);
    int certificates = 0;
    for (int i = 0; infos && i < sk_X509_INFO_num(infos); ++i)
        certificates += sk_X509_INFO_value(infos, i)->x509 ? 1 : 0;
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    ERR_clear_error();
    if (certificates == 0) return "--smtp-ca " + file + " holds no PEM certificate";
    return "";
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
        std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) return {Delivery::Outcome::Deferred, "libcurl could not start a transfer", true};
        curl_slist* recipients = curl_slist_append(nullptr, ("<" + OneLine(recipient) + ">").c_str());
        const std::unique_ptr<curl_slist, void (*)(curl_slist*)> kept(recipients, curl_slist_free_all);
        Upload upload{message, 0};
        RelayReplies replies;
        char error[CURL_ERROR_SIZE] = "";
        const std::string from = "<" + OneLine(_from) + ">";
        Configure(curl.get(), from, recipients, upload, replies);
        curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
        _connection.Begin(stop, SteadyClock::now() + std::chrono::milliseconds(BoundMs()));
        const CURLcode result = curl_easy_perform(curl.get());
        long lastCode = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &lastCode);
        // libcurl says QUIT as it lets the connection go, and waits for the reply with no regard for the try's
        // timeout: the watch stays on until the handle is gone.
        curl.reset();
        const bool timedOut = _connection.End() || result == CURLE_OPERATION_TIMEDOUT;
        // Once the relay has said 250 to the message it is the relay's, whatever became of QUIT: a try again would
        // make a new code, and the code in the mail that arrives would no longer work.
        if (result == CURLE_OK || replies.taken) return {};
        // A refusal is an answer, though the wait for what follows it was cut.
        if ((stop || timedOut) && replies.refusal.empty()) return Unanswered(stop, replies);
        return Judge(result, lastCode, replies, error);
    }

private:
    Delivery Unanswered(bool stopped, const RelayReplies& replies) const {
        std::string what = stopped ? "the service stopped before the relay answered"
                                   : fmt::format("the relay did not answer within {} s", _sendSeconds);
        if (!replies.Reason().empty()) what += " (after \"" + replies.Reason() + "\")";
        return {Delivery::Outcome::Deferred, what, true};
    }

    int64_t BoundMs() const { return static_cast<int64_t>(_sendSeconds * 1000); }

    void Configure(CURL* handle, const std::string& from, curl_slist* recipients, Upload& upload,
                   RelayReplies& replies) {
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
        // The wait for each reply, QUIT's among them, which the timeout above does not bound.
        curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(std::ceil(_sendSeconds)));
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, Connection::Open);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &_connection);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, Connection::Close);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &_connection);
        // The relay's replies come through the debug stream alone, which is never printed.
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, KeepReply);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &replies);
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

std::string SmtpCaFault(const std::string& file) { return file.empty() ? "" : CaFileFault(file); }

bool RelayNeedsTls(const std::string& url) { return !IsLoopback(HostOf(url)); }

std::unique_ptr<MailOutbox> OpenSmtpOutbox(const SmtpSettings& settings) {
    return std::make_unique<SmtpOutbox>(settings);
}

}  // namespace qv::service
