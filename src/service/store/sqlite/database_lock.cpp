#include "service/store/sqlite/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "base/strings.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// The process named in the note, as the refused one's message puts it, or nothing.
std::string Holder(int note) {
    char text[32] = {};
    const ssize_t length = note >= 0 ? pread(note, text, sizeof(text) - 1, 0) : 0;
    const std::string_view read(text, length > 0 ? static_cast<size_t>(length) : 0);
    return ParseInt64(Trim(read)) ? fmt::format(" (process {})", Trim(read)) : "";
}

// Takes the lock on `fd`; false when another process holds it. Throws StoreError when it cannot be taken at all.
bool Lock(int fd, const std::string& path) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    throw StoreError(fmt::format("cannot lock {}: {}", path, std::strerror(errno)));
}

}  // namespace

DatabaseLock::DatabaseLock(const std::string& databasePath) : _notePath(databasePath + ".lock") {
    const std::string folder = std::filesystem::path(databasePath).parent_path().string();
    const auto refuse = [&](const std::string& held) {
        const std::string holder = Holder(_note);
        throw StoreError(fmt::format("another service{} already serves the data folder {}{}; a data folder serves one "
                                     "service at a time",
                                     holder, folder, held));
    };
    _folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (_folder < 0) throw StoreError(fmt::format("cannot open {}: {}", folder, std::strerror(errno)));
    _note = open(_notePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_note < 0) {
        const int error = errno;
        close(_folder);
        throw StoreError(fmt::format("cannot open {}: {}", _notePath, std::strerror(error)));
    }
    try {
        if (!Lock(_folder, folder)) refuse("");
        if (!Lock(_note, _notePath)) refuse(fmt::format(" (it holds the lock on {}, as older builds do)", _notePath));
    } catch (const StoreError&) {
        close(_note);
        close(_folder);
        throw;
    }
}

DatabaseLock::~DatabaseLock() {
    close(_note);
    close(_folder);
}

void DatabaseLock::NameHolder() const {
    const std::string pid = fmt::format("{}\n", getpid());
    const bool written =
        ftruncate(_note, 0) == 0 && pwrite(_note, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    if (!written) throw StoreError(fmt::format("cannot write {}: {}", _notePath, std::strerror(errno)));
}

void DatabaseLock::KeepNote() {
    struct stat named{};
    struct stat held{};
    if (stat(_notePath.c_str(), &named) == 0 && fstat(_note, &held) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        return;
    }
    const int note = open(_notePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (note < 0) return;
    if (flock(note, LOCK_EX | LOCK_NB) != 0) {
        close(note);
        if (!std::exchange(_noteTaken, true)) {
            Log::Error("[Service] {} was made again beneath the running service by another, which holds its lock: "
                       "another service may serve the data folder beside this one",
                       _notePath);
        }
        return;
    }
    close(_note);
    _note = note;
    _noteTaken = false;
    try {
        NameHolder();
    } catch (const StoreError& fault) {
        Log::Warning("[Service] {}", fault.what());
    }
    Log::Warning("[Service] {} was deleted beneath the running service: it is made and locked again, so that no older "
                 "build starts beside it",
                 _notePath);
}

}  // namespace qv::service
