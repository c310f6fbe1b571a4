#include "service/store/sqlite/database_files.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "base/strings.h"

namespace qv::service {

namespace {

namespace fs = std::filesystem;

constexpr size_t kHeaderSize = 100;

uint32_t BigEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// What the store itself leaves in its folder beside the database: the service's note (written once its store is
// open, and naming the process that holds the lock) and the database's log and index (there while a service runs,
// and after one was killed). The service's other parts name their own.
std::vector<std::string> TracesOfAStore(const fs::path& database, const std::vector<std::string>& otherTraces) {
    const fs::path folder = database.parent_path();
    const std::string name = database.filename().string();
    std::vector<std::string> traces;
    std::error_code error;
    // The lock makes the note before the store opens; only a note that names a process was written by a store.
    if (fs::exists(folder / (name + ".lock"), error) && fs::file_size(folder / (name + ".lock"), error) > 0) {
        traces.push_back(name + ".lock");
    }
    for (const std::string& trace : otherTraces) {
        if (fs::exists(folder / trace, error)) traces.push_back(trace);
    }
    for (const std::string& trace : {name + "-wal", name + "-shm"}) {
        if (fs::exists(folder / trace, error)) traces.push_back(trace);
    }
    return traces;
}

bool IsStoresOwn(const std::string& trace, const std::string& name) {
    return trace == name + ".lock" || trace == name + "-wal" || trace == name + "-shm";
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Copies all `size` bytes of `from` into `to`, from their starts.
bool CopyWhole(int from, int to, off_t size) {
    off_t at = 0;
    while (at < size) {
        if (sendfile(to, from, &at, static_cast<size_t>(size - at)) <= 0) return false;
    }
    return true;
}

bool SyncFolderOf(const std::string& path) {
    const int folder = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && fsync(folder) == 0;
    if (folder >= 0) close(folder);
    return synced;
}

}  // namespace

std::string RestoreAdvice(const std::string& what) {
    return fmt::format("restore {} from a backup; to start afresh with an empty store on purpose, start on an empty "
                       "data folder",
                       what);
}

std::string LostDatabaseFault(const std::string& databasePath, const std::vector<std::string>& otherTraces) {
    const fs::path database(databasePath);
    std::error_code error;
    const bool missing = !fs::exists(database, error);
    if (!missing && fs::file_size(database, error) > 0) return "";
    const std::vector<std::string> traces = TracesOfAStore(database, otherTraces);
    if (traces.empty()) return "";
    const std::string name = database.filename().string();
    const bool onlyOthers =
        std::ranges::none_of(traces, [&](const std::string& trace) { return IsStoresOwn(trace, name); });
    // A folder that served a PostgreSQL store keeps the mail's files alone, as does one whose database's files were
    // all deleted.
    const std::string elsewhere =
        onlyOthers && missing ? "; if the folder served a PostgreSQL store, start with its --database again" : "";
    return fmt::format("the data folder {} has held a store (it keeps {}), but its database {} is {}{}: {}",
                       database.parent_path().string(), Join(traces, ", "), name, missing ? "missing" : "empty",
                       elsewhere,
                       RestoreAdvice(fmt::format("{} (with {}-wal, if one was kept beside it)", name, name)));
}

DatabaseFiles::DatabaseFiles(std::string databasePath)
    : _path(std::move(databasePath)),
      _database(open(_path.c_str(), O_RDONLY | O_CLOEXEC)),
      _logFile(open((_path + "-wal").c_str(), O_RDONLY | O_CLOEXEC)) {
    const auto note = [](const std::string& path, Identity& identity) {
        struct stat found{};
        if (stat(path.c_str(), &found) == 0) identity = {found.st_dev, found.st_ino};
        return found;
    };
    const struct stat database = note(_path, _noted);
    note(_path + "-wal", _log);
    note(_path + "-shm", _index);
    _largest = database.st_size;
    _seenSize = database.st_size;
    _seen = database.st_mtim;
    const Header header = ReadHeader();
    _changes = header.changes;
    _schema = header.schema;
}

// Closing any descriptor of the database lets go of every lock that the process holds on it, SQLite's too: the store
// destroys this once its connections are closed.
DatabaseFiles::~DatabaseFiles() {
    if (_database >= 0) close(_database);
    if (_logFile >= 0) close(_logFile);
}

std::string DatabaseFiles::Differs(const std::string& path, const Identity& noted, struct stat& found) {
    if (stat(path.c_str(), &found) != 0) {
        return errno == ENOENT ? fmt::format("{} was deleted beneath the running service", path)
                               : fmt::format("{} cannot be looked at: {}", path, std::strerror(errno));
    }
    if (Identity{found.st_dev, found.st_ino} != noted) {
        return fmt::format("{} was replaced by another file beneath the running service", path);
    }
    return "";
}

DatabaseFiles::Header DatabaseFiles::ReadHeader() const {
    std::array<unsigned char, kHeaderSize> bytes{};
    if (_database < 0 || pread(_database, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        return {};
    }
    if (std::memcmp(bytes.data(), "SQLite format 3", 16) != 0) return {};
    const uint32_t pageSize = static_cast<uint32_t>(bytes[16]) << 8 | bytes[17];
    return {true,
            BigEndian32(&bytes[24]),
            BigEndian32(&bytes[28]),
            BigEndian32(&bytes[92]),
            pageSize == 1 ? 65'536u : pageSize,
            BigEndian32(&bytes[40])};
}

// SQLite shrinks the file only in a checkpoint that moved the whole log, after a VACUUM: the header then tells the
// file's size, and a change counter later than any that the file had (a VACUUM writes the first page). A file cut
// short keeps the header of the longer one, and a copy of the database put over it (a backup restored in place)
// tells an earlier count, or the same. In the write-ahead log's mode the counter seldom moves, so a copy of the same
// size can tell the same one; its schema's version, which a backup counts afresh in each copy that it makes, then
// tells it, since the service's own only rises.
std::string DatabaseFiles::JudgeHeader(const Header& header, off_t size) const {
    if (!header.read) {
        return size < _largest
                   ? fmt::format("{} was cut short beneath the running service ({} bytes, from {})", _path, size,
                                 _largest)
                   : fmt::format("{} was overwritten beneath the running service: it holds no database", _path);
    }
    if (header.changes < _changes) {
        return fmt::format("{} was overwritten beneath the running service by an earlier copy (its change counter "
                           "went back from {} to {})",
                           _path, _changes, header.changes);
    }
    if (header.schema < _schema) {
        return fmt::format("{} was overwritten beneath the running service by another copy (its schema's version "
                           "went back from {} to {})",
                           _path, _schema, header.schema);
    }
    if (size >= _largest) return "";
    const bool compacted = header.changes > _changes && header.pagesValidFor == header.changes &&
                           static_cast<off_t>(header.pages) * header.pageSize == size;
    if (compacted) return "";
    if (static_cast<off_t>(header.pages) * header.pageSize > size) {
        return fmt::format("{} was cut short beneath the running service ({} bytes, from {})", _path, size, _largest);
    }
    return fmt::format("{} was overwritten beneath the running service by an earlier copy ({} bytes, from {}, and its "
                       "change counter {}, as it was)",
                       _path, size, _largest, header.changes);
}

std::string DatabaseFiles::Examine(off_t size) {
    Header header = ReadHeader();
    std::string found = JudgeHeader(header, size);
    // A read beside a checkpoint that writes the first page may see half of each; a second read tells.
    if (!found.empty()) {
        header = ReadHeader();
        found = JudgeHeader(header, size);
    }
    if (!found.empty()) return found;
    _changes = header.changes;
    _schema = header.schema;
    _largest = size;  // grown, or compacted
    return "";
}

std::string DatabaseFiles::Lost() {
    std::lock_guard lock(_mutex);
    if (!_lost.empty()) return _lost;
    struct stat found{};
    struct stat other{};
    std::string lost = Differs(_path, _noted, found);
    _databaseLost = !lost.empty();
    if (lost.empty()) lost = Differs(_path + "-wal", _log, other);
    if (lost.empty()) lost = Differs(_path + "-shm", _index, other);
    if (lost.empty() && (found.st_size != _seenSize || !SameTime(found.st_mtim, _seen))) {
        lost = Examine(found.st_size);
        _databaseLost = !lost.empty();
        _seenSize = found.st_size;
        _seen = found.st_mtim;
    }
    if (!lost.empty()) _lost = lost + "; the service takes no more writes until it is restarted on its database";
    return _lost;
}

bool DatabaseFiles::DatabaseIsOwn() {
    struct stat found{};
    if (_databaseLost || !Differs(_path, _noted, found).empty()) {
        _databaseLost = true;
        return false;
    }
    // The store wrote nothing into it since its fault: whatever moved it since the last look was another's.
    if (found.st_size == _seenSize && SameTime(found.st_mtim, _seen)) return true;
    _databaseLost = !Examine(found.st_size).empty();
    return !_databaseLost;
}

bool DatabaseFiles::CopyLogTo(const std::string& target, bool overEmpty) const {
    struct stat log{};
    struct stat database{};
    if (_logFile < 0 || fstat(_logFile, &log) != 0 || fstat(_database, &database) != 0) return false;
    const std::string partial = target + ".partial";
    const int out = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, database.st_mode & 0777);
    if (out < 0) return false;
    bool copied = CopyWhole(_logFile, out, log.st_size) && fsync(out) == 0;
    close(out);
    // Unlike a rename, a link never takes the place of a file that appeared under the name meanwhile.
    copied =
        copied && (overEmpty ? rename(partial.c_str(), target.c_str()) : link(partial.c_str(), target.c_str())) == 0;
    unlink(partial.c_str());
    return copied && SyncFolderOf(target);
}

std::string DatabaseFiles::KeepLog(bool damaged) {
    std::lock_guard lock(_mutex);
    if (_logAside) return "";
    const std::string log = _path + "-wal";
    struct stat found{};
    // The log as the store opened it, or as it wrote it back.
    const bool logInPlace = Differs(log, _log, found).empty();
    // Read through a log that is lost, the database shows as damaged; its header then tells whose it is.
    const bool own = (!damaged || !logInPlace) && DatabaseIsOwn();
    if (own && logInPlace) return "";
    const std::string aside =
        fmt::format("{}.set-aside-{:%Y%m%dT%H%M%SZ}", log, fmt::gmtime(std::chrono::system_clock::now()));
    std::string done;
    if (logInPlace) {
        _logAside = rename(log.c_str(), aside.c_str()) == 0;
        if (_logAside) done = "its log was set aside as " + aside;
        SyncFolderOf(aside);
    } else if (own && CopyLogTo(log, stat(log.c_str(), &found) == 0 && found.st_size == 0)) {
        // A connection opened once the log was deleted makes an empty one, which holds none of it.
        if (stat(log.c_str(), &found) == 0) _log = {found.st_dev, found.st_ino};
        done = "its log, lost beneath it, was written back as " + log + " for the next start";
    } else {
        _logAside = CopyLogTo(aside, false);
        if (_logAside) done = "its log was set aside as " + aside;
    }
    if (!done.empty()) _kept = done;
    return done;
}

std::string DatabaseFiles::Kept() {
    std::lock_guard lock(_mutex);
    return _kept;
}

}  // namespace qv::service
