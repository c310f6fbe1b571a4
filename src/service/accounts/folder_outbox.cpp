/*
 * Delivers mail by leaving each message as a file of its own in a folder. A message is written and
 * synced under a hidden partial name, then renamed to end in ".eml", so whoever picks up ".eml"
 * files finds only whole ones. A failure at either step comes back as a deferred delivery with its
 * reason in words.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "base/hash.h"
#include "service/accounts/mail_outbox.h"

namespace qv::service {

namespace {

namespace fs = std::filesystem;

// Empty when the file was written whole and synced; else what went wrong.
std::string WriteDurably(const fs::path& path, const std::string& content) {
    // With O_EXCL the open fails when the name is already there, so no existing file is written
    // over.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return "the mail cannot be written to " + path.string() + ": " + std::strerror(errno);
    // One write may take fewer bytes than asked: if it takes 600 of 1000, the next starts at 600
    // with 400 to go.
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t step = ::write(file, content.data() + written, content.size() - written);
        if (step <= 0) break;
        written += static_cast<size_t>(step);
    }
    const bool ok = written == content.size() && ::fsync(file) == 0;
    // Saved before close and remove, which may set errno anew and hide the cause.
    const int error = errno;
    ::close(file);
    if (ok) return "";
    std::error_code ignored;
    fs::remove(path, ignored);
    return "the mail could not be written whole to " + path.string() + ": " + std::strerror(error);
}

std::string ThisMachine() {
    // The last byte is withheld from gethostname and stays zero, so that a name cut short still
    // ends.
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
    return name.data();
}

class FolderOutbox final : public MailOutbox {
public:
    FolderOutbox(fs::path folder, std::string from)
        : _folder(std::move(folder)), _from(from.empty() ? "quorvane@" + ThisMachine() : std::move(from)) {
        fs::create_directories(_folder);
    }

    const std::string& Sender() const override { return _from; }

    Delivery Deliver(const std::string& /*recipient*/, const std::string& message,
                     const std::atomic<bool>& /*stop*/) override {
        std::array<uint8_t, 8> random{};
        FillSecureRandom(random);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const std::string name = std::to_string(ms) + "-" + ToHex(random);
        // The partial file lies in the target folder itself, so that the rename stays within one
        // file system and takes a single step.
        const fs::path partial = _folder / ("." + name + ".partial");
        if (std::string fault = WriteDurably(partial, message); !fault.empty()) {
            return {Delivery::Outcome::Deferred, std::move(fault), true};
        }
        std::error_code error;
        fs::rename(partial, _folder / (name + ".eml"), error);
        if (error) return {Delivery::Outcome::Deferred, "the mail could not be named: " + error.message(), true};
        return {};
    }

private:
    fs::path _folder;
    std::string _from;
};

}  // namespace

std::unique_ptr<MailOutbox> OpenFolderOutbox(const std::string& folder, const std::string& from) {
    return std::make_unique<FolderOutbox>(folder, from);
}

}  // namespace qv::service
