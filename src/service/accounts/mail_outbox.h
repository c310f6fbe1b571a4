// Where the service's mail goes. The service sends through this interface only; a folder of files serves it here.
#pragma once

#include <memory>
#include <string>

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

}  // namespace qv::service
