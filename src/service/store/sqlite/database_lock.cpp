#include "service/store/sqlite/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "base/strings.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// The holder writes its process id into the file, so that the one refused can name it.
std::string Holder(int file) {
    char text[32] = {};
    const ssize_t length = pread(file, text, sizeof(text) - 1, 0);
    const std::string_view read(text, length > 0 ? static_cast<size_t>(length) : 0);
    return ParseInt64(Trim(read)) ? fmt::format(" (process {})", Trim(read)) : "";
}

}  // namespace

DatabaseLock::DatabaseLock(const std::string& databasePath) {
    const std::string path = databasePath + ".lock";
    _file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_file < 0) throw StoreError(fmt::format("cannot open {}: {}", path, std::strerror(errno)));
    if (flock(_file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const std::string holder = error == EWOULDBLOCK ? Holder(_file) : "";
        close(_file);
        if (error != EWOULDBLOCK) throw StoreError(fmt::format("cannot lock {}: {}", path, std::strerror(error)));
        throw StoreError(fmt::format("another service{} already serves the data folder {}; a data folder serves one "
                                     "service at a time",
                                     holder, std::filesystem::path(databasePath).parent_path().string()));
    }
    // Only the message of a service refused later needs it: the lock holds without it.
    const std::string pid = fmt::format("{}\n", getpid());
    [[maybe_unused]] const bool named =
        ftruncate(_file, 0) == 0 && pwrite(_file, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
}

DatabaseLock::~DatabaseLock() { close(_file); }

}  // namespace qv::service
