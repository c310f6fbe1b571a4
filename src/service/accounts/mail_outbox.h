// Where the service's mail goes. The service sends through this interface only: a relay by SMTP when one is named, a
// folder of files otherwise. Mail waits in the store until one of them takes it (`kept_mail.h`).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv::service {

// The code that a mail tells: the player's row of `table` that keeps its hash. The mail's body holds its place
// (`kMailCodePlace`), and each try makes the code anew; a mail given up takes its code with it, since nobody was
// told the code.
struct MailCode {
    std::string table;
    std::string playerId;
    std::string hash;
};

struct Mail {
    std::string to;
    std::string subject;
    std::string body;
    MailCode code;  // empty `table` for a mail that tells none
};

// What became of one try of a mail.
struct Delivery {
    enum class Outcome {
        Sent,
        Deferred,  // it may go on a later try: the relay is down or said "try again" (4xx)
        Refused,   // it never will: the relay refused it for good (5xx)
    };
    Outcome outcome = Outcome::Sent;
    std::string reply;       // the relay's last reply, or what went wrong, on one line
    bool relayDown = false;  // no answer at all: the mails behind it would meet the same
};

class MailOutbox {
public:
    virtual ~MailOutbox() = default;
    // The address that the mail comes from.
    virtual const std::string& Sender() const = 0;
    // One try of the whole message to `recipient`, bounded in time; it ends early, deferred, once `stop` is set.
    virtual Delivery Deliver(const std::string& recipient, const std::string& message,
                             const std::atomic<bool>& stop) = 0;
    // Cuts short the try in flight, whatever it waits for, once `stop` is set. Any thread.
    virtual void Interrupt() {}
};

// The folder of the data folder that a service without a relay writes its mail into.
inline constexpr const char* kOutboxFolder = "outbox";

// One file per mail ("<unix ms>-<random>.eml") in the folder, written whole before it appears under its name. `from`
// empty: quorvane@ this machine's name.
std::unique_ptr<MailOutbox> OpenFolderOutbox(const std::string& folder, const std::string& from = "");

struct SmtpSettings {
    std::string url;          // smtp://HOST:PORT (STARTTLS, required but on loopback) or smtps://HOST:PORT
    std::string loginFile;    // "USER:PASSWORD" on its first line; empty: no login
    std::string from;         // empty: the login's user when it is an address, else quorvane@HOST
    std::string caFile;       // PEM certificates to trust for the relay; empty: the system's
    double sendSeconds = 30;  // the most that one try of a mail takes, from the connection to the relay's last reply
};

// What makes the relay's address unusable, as a message for the operator; empty when it can be tried. Reads nothing.
std::string SmtpUrlFault(const std::string& url);
// What makes the file that --smtp-ca names unusable (a folder, a file of no PEM certificate), as a message for the
// operator; empty when it holds certificates, or none is named.
std::string SmtpCaFault(const std::string& file);
// Whether the login and the mail must travel through TLS: everywhere but to a loopback address (or "localhost").
bool RelayNeedsTls(const std::string& url);
// Throws std::runtime_error for an address it cannot use or a login file it cannot read.
std::unique_ptr<MailOutbox> OpenSmtpOutbox(const SmtpSettings& settings);

// The mail as it travels: its headers (each on one line, whatever a player typed) and its body. `dateMs` is when it
// was written and `messageId` names it, the same on every try.
struct MailHeaders {
    std::string_view from;
    int64_t dateMs = 0;
    std::string_view messageId;
};
std::string MailMessage(const Mail& mail, const MailHeaders& headers);
// "Wed, 30 Dec 2026 10:52:32 +0000", as a mail's Date tells the time.
std::string MailDate(int64_t unixMs);
// Headers cannot be split by what a player typed.
std::string OneLine(std::string text);
// The part of an address after its last "@" (what a log may name of a recipient); empty without one.
std::string DomainOf(const std::string& address);

}  // namespace qv::service
