// The SQLite database's files in its data folder. A store writes through the files that it opened: one deleted,
// replaced, overwritten or cut short beneath it takes every later write where no start will find it, or mixes the
// store's pages into another file, and a start that finds the database gone would make a new, empty one where the
// players' was.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv::service {

// Why a start must not make a new store at `databasePath`: the folder has held one (its lock's note, the database's
// log, or one of `otherTraces`, the names that the service's other parts keep in the folder) but the database is
// missing or empty. Empty when the database is there or the folder never held one.
std::string LostDatabaseFault(const std::string& databasePath, const std::vector<std::string>& otherTraces);

// What the operator is told to do with a database that the service must not serve: restore it, or start afresh.
std::string RestoreAdvice(const std::string& what);

// The database, its log and the log's index as the store opened them.
class DatabaseFiles {
public:
    // Notes the files as they are now: once the store has opened them.
    explicit DatabaseFiles(std::string databasePath);
    ~DatabaseFiles();
    DatabaseFiles(const DatabaseFiles&) = delete;
    DatabaseFiles& operator=(const DatabaseFiles&) = delete;

    // Why the files in the folder are no longer the ones that the store writes, or nothing. From any thread; once
    // lost, lost for good.
    std::string Lost();

    // Once the database in the folder is no longer the one that the store's log belongs to (deleted, replaced,
    // overwritten or cut short), or `damaged`: moves the log out of the database's way, so that no start reads it
    // into whatever stands there (a backup restored, above all), and keeps it for the operator. Answers its new
    // name, or nothing when it stays: the log and the database still belong together, or the log in the folder is
    // not the store's.
    std::string SetLogAside(bool damaged);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    // The fields of the database's header that SQLite keeps in step with the file.
    struct Header {
        bool read = false;  // a database's header, whole
        uint32_t changes = 0;
        uint32_t pages = 0;
        uint32_t pagesValidFor = 0;
        uint32_t pageSize = 0;
    };
    // What is wrong with the file at `path` against `noted`, or nothing; `found` is what its look found.
    static std::string Differs(const std::string& path, const Identity& noted, struct stat& found);
    Header ReadHeader() const;
    // With the mutex held, once the database's size or times moved: what is wrong with its content, or nothing.
    std::string Examine(off_t size);
    std::string JudgeHeader(const Header& header, off_t size) const;

    std::string _path;
    int _database = -1;  // read for the header; closed after SQLite's connections, as it closes its own
    Identity _noted;
    Identity _log;
    Identity _index;
    std::mutex _mutex;
    off_t _largest = 0;       // the database's size as last seen, or as compacted: nothing else shrinks it
    uint32_t _changes = 0;    // the header's change counter as last seen: it never goes back
    struct timespec _seen{};  // the database's last change as last seen, with its size
    off_t _seenSize = -1;
    std::string _lost;
    bool _databaseLost = false;  // the database itself, not its log or index
};

}  // namespace qv::service
