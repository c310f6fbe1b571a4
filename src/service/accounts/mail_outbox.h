// Where the service's mail goes. The service sends through this interface only: a relay by SMTP when one is named, a
// folder of files otherwise.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qv::service {

struct Mail {
    std::string to;
    std::string subject;
    std::string body;
};

class MailOutbox {
public:
    virtual ~MailOutbox() = default;
    // Throws std::runtime_error when the mail could not be kept for sending.
    virtual void Send(const Mail& mail) = 0;
};

// One file per mail ("<unix ms>-<random>.eml") in the folder, written whole before it appears under its name.
std::unique_ptr<MailOutbox> OpenFolderOutbox(const std::string& folder);

struct SmtpSettings {
    std::string url;        // smtp://HOST:PORT (STARTTLS, required but on loopback) or smtps://HOST:PORT
    std::string loginFile;  // "USER:PASSWORD" on its first line; empty: no login
    std::string from;       // empty: the login's user when it is an address, else quorvane@HOST
    std::string caFile;     // PEM certificates to trust for the relay; empty: the system's
};

// What makes the relay's address unusable, as a message for the operator; empty when it can be tried. Reads nothing.
std::string SmtpUrlFault(const std::string& url);
// Throws std::runtime_error for an address it cannot use or a login file it cannot read.
std::unique_ptr<MailOutbox> OpenSmtpOutbox(const SmtpSettings& settings);

// The mail as it travels: its headers (each on one line, whatever a player typed) and its body.
std::string MailMessage(const Mail& mail, std::string_view from);
// Headers cannot be split by what a player typed.
std::string OneLine(std::string text);

}  // namespace qv::service
