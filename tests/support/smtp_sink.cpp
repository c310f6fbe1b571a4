/*
 * Plays an SMTP server on a loopback port and keeps the mail that clients hand in, so tests can
 * look at it. A thread of its own runs Serve, which accepts one client at a time and leads it
 * through Converse; the reply to a step is what the test scripted with Answer, or else an
 * acceptance. Finished messages go through Note into the received or the unkept list, and that
 * wakes WaitFor and Unkept. The lists and the scripted replies are shared with the test's thread
 * under `_mutex`. GoDown and ComeBack stop and restart the thread on the same port.
 */
#include "support/smtp_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <csignal>
#include <memory>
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

// Takes the address out of a command: "MAIL FROM:<a@b> SIZE=10" gives "a@b". The closing mark is
// looked for after the opening one; if either is missing the answer is empty.
std::string Between(const std::string& line, char open, char close) {
    const size_t start = line.find(open);
    const size_t end = line.find(close, start == std::string::npos ? 0 : start);
    return start == std::string::npos || end == std::string::npos ? "" : line.substr(start + 1, end - start - 1);
}

}  // namespace

// One client's connection, plain or, after STARTTLS, through TLS.
struct SmtpSink::Session {
    // Not closed by the session: Serve closes it after the conversation.
    int client = -1;
    std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> context{nullptr, SSL_CTX_free};
    std::unique_ptr<SSL, void (*)(SSL*)> tls{nullptr, SSL_free};
    // Bytes received but not yet given out as a line. A client may send several commands at once,
    // and a line or its CRLF may be split between two reads.
    std::string pending;

    // One line ending in CRLF; false when the client went away.
    bool ReadLine(std::string& line) {
        for (;;) {
            if (const size_t end = pending.find("\r\n"); end != std::string::npos) {
                line = pending.substr(0, end);
                pending.erase(0, end + 2);
                return true;
            }
            char buffer[4096];
            const long got =
                tls ? SSL_read(tls.get(), buffer, sizeof buffer) : ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            pending.append(buffer, static_cast<size_t>(got));
        }
    }
    void Say(std::string_view text) {
        if (tls) {
            SSL_write(tls.get(), text.data(), static_cast<int>(text.size()));
        } else {
            ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
        }
    }
    bool StartTls(const std::string& certificate, const std::string& key) {
        context.reset(SSL_CTX_new(TLS_server_method()));
        if (!context || SSL_CTX_use_certificate_chain_file(context.get(), certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context.get(), key.c_str(), SSL_FILETYPE_PEM) != 1) {
            return false;
        }
        tls.reset(SSL_new(context.get()));
        SSL_set_fd(tls.get(), client);
        // Whatever came in before the handshake was plain text and must not be taken for commands
        // sent under TLS.
        pending.clear();
        return SSL_accept(tls.get()) == 1;
    }
};

SmtpSink::SmtpSink(std::string certificate, std::string key)
    : _certificate(std::move(certificate)), _key(std::move(key)) {
    // TLS writes through the socket itself: a client that refuses the certificate and goes away would end the test
    // with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    Listen(0);
}

SmtpSink::~SmtpSink() { GoDown(); }

void SmtpSink::Listen(uint16_t port) {
    // Not inherited by a service that the test starts, which would hold the port open while the sink is down.
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets ComeBack bind the same port again while connections from before are still in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(_listener, 8) != 0 || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the SMTP sink cannot listen");
    }
    // For port 0 the system chose one, and getsockname has written it into `address`. It is kept
    // so that ComeBack can ask for the same port.
    _port = ntohs(address.sin_port);
    // Must come before the thread starts: after a GoDown the flag is still true, and Serve would
    // return at once.
    _stopping = false;
    _thread = std::thread([this] { Serve(); });
}

// A joinable thread is the sign that the sink is up, so a second call does nothing. The join comes
// before the close because Serve polls the listener until it ends. A conversation under way is
// played out first, so the client has to finish or go away, unless it is in Stall, which watches
// the flag.
void SmtpSink::GoDown() {
    if (!_thread.joinable()) return;
    _stopping = true;
    _thread.join();
    ::close(_listener);
    _listener = -1;
}

void SmtpSink::ComeBack() {
    if (!_thread.joinable()) Listen(_port);
}

// Holds until replaced, also for a conversation already under way, since Reply looks it up at each
// step. An empty reply brings back the acceptance.
void SmtpSink::Answer(Step step, std::string reply) {
    std::lock_guard lock(_mutex);
    _replies[static_cast<int>(step)] = std::move(reply);
}

std::string SmtpSink::Reply(Step step, const char* accepted) {
    std::lock_guard lock(_mutex);
    const std::string& reply = _replies[static_cast<int>(step)];
    return (reply.empty() ? std::string(accepted) : reply) + "\r\n";
}

// The predicate is checked before waiting, so mail that came earlier counts too. After the time
// limit the answer is what there is, perhaps fewer than `count`; the caller has to check. It is a
// copy, since the thread may add to the list afterwards.
std::vector<SmtpSink::Received> SmtpSink::WaitFor(size_t count, double seconds) {
    std::unique_lock lock(_mutex);
    _arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _received.size() >= count; });
    return _received;
}

std::vector<SmtpSink::Received> SmtpSink::Unkept(size_t atLeast, double seconds) {
    std::unique_lock lock(_mutex);
    _arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _unkept.size() >= atLeast; });
    return _unkept;
}

void SmtpSink::Note(std::vector<Received>& into, const Received& mail) {
    {
        std::lock_guard lock(_mutex);
        into.push_back(mail);
    }
    // Both lists share this condition, so everyone is woken and checks the list it waits for.
    _arrived.notify_all();
}

// Keeps the connection open and reads on without a word, until the client goes away or the sink is
// stopped.
void SmtpSink::Stall(Session& session) {
    while (!_stopping) {
        pollfd waiting{session.client, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        char byte = 0;
        // Peeking shows whether the client has gone without taking the byte, which ReadLine still
        // needs.
        if (::recv(session.client, &byte, 1, MSG_PEEK) <= 0) return;
        std::string ignored;
        if (!session.ReadLine(ignored)) return;
    }
}

void SmtpSink::Serve() {
    while (!_stopping) {
        pollfd waiting{_listener, POLLIN, 0};
        // The short limit lets the loop notice `_stopping` within about 50 ms when no client
        // comes.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        Session session;
        session.client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (session.client < 0) continue;
        ++_conversations;
        Converse(session);
        // SSL_free leaves the descriptor open, since SSL_set_fd does not hand it over; the socket
        // is therefore closed separately, after the TLS object is gone.
        session.tls.reset();
        ::close(session.client);
    }
}

void SmtpSink::Converse(Session& session) {
    session.Say("220 sink ESMTP\r\n");
    std::string line;
    Received mail;
    while (session.ReadLine(line)) {
        const std::string verb = ToUpper(line.substr(0, line.find(' ')));
        // With nothing scripted for this step, Reply gives the bare "\r\n"; anything else is the
        // test's own answer to EHLO. HELO is not affected by it.
        if (const std::string refused = Reply(Step::Ehlo, ""); verb == "EHLO" && refused != "\r\n") {
            session.Say(refused);
        } else if (verb == "EHLO" || verb == "HELO") {
            // STARTTLS is offered while there is a certificate and the connection is still plain.
            // After the handshake the client greets again and gets the shorter list.
            session.Say(_certificate.empty() || session.tls ? "250-sink\r\n250 AUTH PLAIN\r\n"
                                                            : "250-sink\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n");
        } else if (verb == "STARTTLS" && !_certificate.empty() && !session.tls) {
            session.Say("220 go ahead\r\n");
            if (!session.StartTls(_certificate, _key)) return;
            mail.overTls = true;
        } else if (verb == "AUTH") {
            // "AUTH PLAIN " is 11 characters long, and what follows is the response. A client that
            // sends the bare command is asked for it with 334 and gives it on the next line.
            std::string response = line.size() > 11 ? line.substr(11) : "";
            if (response.empty()) {
                session.Say("334 \r\n");
                if (!session.ReadLine(response)) return;
            }
            const std::string plain = DecodeBase64(response);  // authzid NUL user NUL password
            // For NUL "ann" NUL "pw", `first` is 0 and `second` is 4, so the user is the 3
            // characters from 1 and the password starts at 5. Any pair is accepted and noted for
            // the test to compare.
            const size_t first = plain.find('\0');
            const size_t second = plain.find('\0', first + 1);
            mail.user = plain.substr(first + 1, second - first - 1);
            mail.password = plain.substr(second + 1);
            session.Say("235 2.7.0 accepted\r\n");
        } else if (verb == "MAIL") {
            const std::string reply = Reply(Step::Sender, "250 ok");
            if (reply.starts_with('2')) mail.from = Between(line, '<', '>');
            session.Say(reply);
        } else if (verb == "RCPT") {
            const std::string reply = Reply(Step::Recipient, "250 ok");
            // A refused recipient is left out, so `to` lists those whom the sink accepted.
            if (reply.starts_with('2')) mail.to.push_back(Between(line, '<', '>'));
            session.Say(reply);
        } else if (verb == "DATA") {
            session.Say("354 go on\r\n");
            while (session.ReadLine(line) && line != ".") mail.message += line + "\r\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(_dataDelayMs.load()));
            if (_stall) {
                // Noted before the stall, so a test waiting in Unkept learns of the message while
                // the client still waits for its answer.
                Note(_unkept, mail);
                Stall(session);
                return;
            }
            const std::string reply = Reply(Step::Data, "250 kept");
            session.Say(reply);
            Note(reply.starts_with('2') ? _received : _unkept, mail);
            // The next message on this connection starts without recipients or text; the login and
            // the TLS mark belong to the connection and stay.
            mail.to.clear();
            mail.message.clear();
        } else if (verb == "QUIT") {
            // The message has been answered and noted by now; it is just the goodbye that the
            // client waits for in vain.
            if (_stallAtQuit) {
                Stall(session);
                return;
            }
            session.Say("221 bye\r\n");
            return;
        } else {
            session.Say("250 ok\r\n");
        }
    }
}

}  // namespace qv::test
