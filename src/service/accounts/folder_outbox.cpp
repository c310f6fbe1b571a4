#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "base/hash.h"
#include "service/accounts/mail_outbox.h"

namespace qv::service {

namespace {

namespace fs = std::filesystem;

void WriteDurably(const fs::path& path, const std::string& content) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file < 0) throw std::runtime_error("the mail cannot be written to " + path.string());
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t step = ::write(file, content.data() + written, content.size() - written);
        if (step <= 0) break;
        written += static_cast<size_t>(step);
    }
    const bool ok = written == content.size() && ::fsync(file) == 0;
    ::close(file);
    if (!ok) throw std::runtime_error("the mail could not be written whole to " + path.string());
}

class FolderOutbox final : public MailOutbox {
public:
    explicit FolderOutbox(fs::path folder) : _folder(std::move(folder)) { fs::create_directories(_folder); }

    void Send(const Mail& mail) override {
        std::array<uint8_t, 8> random{};
        FillSecureRandom(random);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const std::string name = std::to_string(ms) + "-" + ToHex(random);
        const std::string content = MailMessage(mail, "");
        const fs::path partial = _folder / ("." + name + ".partial");
        WriteDurably(partial, content);
        fs::rename(partial, _folder / (name + ".eml"));
    }

private:
    fs::path _folder;
};

}  // namespace

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

std::string MailMessage(const Mail& mail, std::string_view from) {
    std::string message = "To: " + OneLine(mail.to) + "\r\n";
    if (!from.empty()) message += "From: " + OneLine(std::string(from)) + "\r\n";
    return message + "Subject: " + OneLine(mail.subject) +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + mail.body;
}

std::unique_ptr<MailOutbox> OpenFolderOutbox(const std::string& folder) {
    return std::make_unique<FolderOutbox>(folder);
}

}  // namespace qv::service
