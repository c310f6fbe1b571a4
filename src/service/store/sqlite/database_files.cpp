#include "service/store/sqlite/database_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "base/strings.h"

namespace qv::service {

namespace {

namespace fs = std::filesystem;

// What a store leaves in its folder beside the database: the service's note (written once its store is open), the
// mail's folder, the name that the service keeps its mail under (written at the first start once its store is open,
// and the one trace that a tidy-up of "quorvane.db*" leaves of a service that mails through a relay, which keeps no
// mail's folder), and the database's log and index (there while a service runs, and after one was killed).
std::vector<std::string> TracesOfAStore(const fs::path& database) {
    const fs::path folder = database.parent_path();
    const std::string name = database.filename().string();
    std::vector<std::string> traces;
    std::error_code error;
    for (const std::string& trace :
         {name + ".lock", std::string("outbox"), std::string("mail_keeper"), name + "-wal", name + "-shm"}) {
        if (fs::exists(folder / trace, error)) traces.push_back(trace);
    }
    return traces;
}

}  // namespace

std::string LostDatabaseFault(const std::string& databasePath) {
    const fs::path database(databasePath);
    std::error_code error;
    const bool missing = !fs::exists(database, error);
    if (!missing && fs::file_size(database, error) > 0) return "";
    const std::vector<std::string> traces = TracesOfAStore(database);
    if (traces.empty()) return "";
    const std::string name = database.filename().string();
    return fmt::format("the data folder {} has held a store (it keeps {}), but its database {} is {}: restore {} "
                       "(with {}-wal, if one was kept beside it) from a backup; to start afresh with an empty store on "
                       "purpose, start on an empty data folder",
                       database.parent_path().string(), Join(traces, ", "), name, missing ? "missing" : "empty", name,
                       name);
}

DatabaseFiles::DatabaseFiles(std::string databasePath) : _path(std::move(databasePath)) {
    const auto note = [](const std::string& path, Identity& identity) {
        struct stat found{};
        if (stat(path.c_str(), &found) == 0) identity = {found.st_dev, found.st_ino};
        return found.st_size;
    };
    _largest = note(_path, _database);
    note(_path + "-wal", _log);
    note(_path + "-shm", _index);
}

std::string DatabaseFiles::Differs(const std::string& path, const Identity& noted) {
    struct stat found{};
    if (stat(path.c_str(), &found) != 0) {
        return errno == ENOENT ? fmt::format("{} was deleted beneath the running service", path)
                               : fmt::format("{} cannot be looked at: {}", path, std::strerror(errno));
    }
    if (found.st_dev != noted.device || found.st_ino != noted.inode) {
        return fmt::format("{} was replaced by another file beneath the running service", path);
    }
    return "";
}

std::string DatabaseFiles::Lost() {
    std::lock_guard lock(_mutex);
    if (!_lost.empty()) return _lost;
    std::string lost = Differs(_path, _database);
    if (lost.empty()) lost = Differs(_path + "-wal", _log);
    if (lost.empty()) lost = Differs(_path + "-shm", _index);
    struct stat found{};
    if (lost.empty() && stat(_path.c_str(), &found) == 0) {
        if (found.st_size < _largest) {
            lost = fmt::format("{} was cut short beneath the running service ({} bytes, from {})", _path, found.st_size,
                               _largest);
        }
        _largest = std::max(_largest, found.st_size);
    }
    if (!lost.empty()) _lost = lost + "; the service takes no more writes until it is restarted on its database";
    return _lost;
}

}  // namespace qv::service
