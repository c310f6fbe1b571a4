// A mail relay of the test's own: it listens on a free loopback port, speaks enough SMTP for one client at a time
// (EHLO, STARTTLS when it has a certificate, AUTH PLAIN, MAIL, RCPT, DATA, QUIT), and keeps every mail that it is
// given with the login that gave it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class SmtpSink {
public:
    struct Received {
        std::string user;  // of AUTH PLAIN; empty without a login
        std::string password;
        std::string from;  // MAIL FROM's address
        std::vector<std::string> to;
        std::string message;   // headers and body, as sent
        bool overTls = false;  // the login and the mail came after STARTTLS
    };

    // With PEM files of a certificate and its key, it offers STARTTLS.
    explicit SmtpSink(std::string certificate = "", std::string key = "");
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;

    uint16_t Port() const { return _port; }
    std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(_port); }
    // Waits this long before it accepts each mail's DATA: a slow relay.
    void AnswerDataAfter(std::chrono::milliseconds delay) { _dataDelayMs = delay.count(); }
    // At least `count` mails, or those that came within `seconds`.
    std::vector<Received> WaitFor(size_t count, double seconds = 10);

private:
    struct Session;
    void Serve();
    void Converse(Session& session);

    std::string _certificate;
    std::string _key;
    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stopping = false;
    std::atomic<int64_t> _dataDelayMs = 0;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::vector<Received> _received;
    std::thread _thread;
};

}  // namespace qv::test
