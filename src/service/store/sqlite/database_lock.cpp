#include "service/store/sqlite/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

#include "base/strings.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// The process named in the note, as the refused one's message puts it, or nothing.
std::string Holder(const std::string& note) {
    std::ifstream file(note);
    std::stringstream text;
    text << file.rdbuf();
    const std::string read = text.str();
    return ParseInt64(Trim(read)) ? fmt::format(" (process {})", Trim(read)) : "";
}

}  // namespace

DatabaseLock::DatabaseLock(const std::string& databasePath) : _note(databasePath + ".lock") {
    const std::string folder = std::filesystem::path(databasePath).parent_path().string();
    _folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (_folder < 0) throw StoreError(fmt::format("cannot open {}: {}", folder, std::strerror(errno)));
    if (flock(_folder, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(_folder);
        if (error != EWOULDBLOCK) throw StoreError(fmt::format("cannot lock {}: {}", folder, std::strerror(error)));
        throw StoreError(fmt::format("another service{} already serves the data folder {}; a data folder serves one "
                                     "service at a time",
                                     Holder(_note), folder));
    }
}

DatabaseLock::~DatabaseLock() { close(_folder); }

void DatabaseLock::NameHolder() const {
    const int note = open(_note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (note < 0) throw StoreError(fmt::format("cannot write {}: {}", _note, std::strerror(errno)));
    const std::string pid = fmt::format("{}\n", getpid());
    const bool written = write(note, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
    const int error = errno;
    close(note);
    if (!written) throw StoreError(fmt::format("cannot write {}: {}", _note, std::strerror(error)));
}

}  // namespace qv::service
