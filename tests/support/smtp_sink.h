// A mail relay of the test's own: it listens on a free loopback port, speaks enough SMTP for one client at a time
// (EHLO, STARTTLS when it has a certificate, AUTH PLAIN, MAIL, RCPT, DATA, QUIT), and keeps every mail that it is
// given with the login that gave it. It can fail as relays do: refuse a step with a reply of its choice, take a
// mail's DATA and never answer, or go down and come back on the same port.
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

    enum class Step { Sender, Recipient, Data, Ehlo };
    // Answers `reply` (such as "451 4.3.0 Try again later") to that step of every mail from now on, in place of its
    // "250"; empty: takes them again. A refused EHLO leaves HELO, as an old relay does.
    void Answer(Step step, std::string reply);
    // Takes each mail's DATA and then says nothing until the client goes away; the mail is not kept.
    void StallAfterData(bool stall) { _stall = stall; }
    // Keeps each mail and answers its DATA, and then says nothing to QUIT until the client goes away.
    void StallAtQuit(bool stall) { _stallAtQuit = stall; }
    // Closes its port, so that a connection is refused, and opens it again.
    void GoDown();
    void ComeBack();
    // The mails whose DATA it refused or left unanswered, and the connections it has had.
    std::vector<Received> Unkept(size_t atLeast = 0, double seconds = 10);
    int Conversations() const { return _conversations; }

private:
    struct Session;
    void Listen(uint16_t port);
    void Serve();
    void Converse(Session& session);
    // The reply to a step: the one that it was told to give, or `accepted`.
    std::string Reply(Step step, const char* accepted);
    // Waits for the client to go away, or the sink to stop.
    void Stall(Session& session);
    void Note(std::vector<Received>& into, const Received& mail);

    std::string _certificate;
    std::string _key;
    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stopping = false;
    std::atomic<int64_t> _dataDelayMs = 0;
    std::atomic<bool> _stall = false;
    std::atomic<bool> _stallAtQuit = false;
    std::atomic<int> _conversations = 0;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::vector<Received> _received;
    std::vector<Received> _unkept;
    std::string _replies[4];  // by step; empty: "250"
    std::thread _thread;
};

}  // namespace qv::test
