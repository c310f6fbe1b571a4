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

    // From the moment that the store finds a fault, again at each later look and at its stop, with nothing writing
    // into the log meanwhile: keeps the store's log where the next start reads it into the database that it belongs
    // to, and no other, so that a kill at any time after the finding leaves the folder as a start must find it. When
    // the database in the folder is no longer that one (deleted, replaced, overwritten or cut short), or `damaged`,
    // the log moves out of its way (a backup restored, above all) and is kept for the operator; when the database is
    // still the store's but the log was deleted or replaced beneath it, the commits that only the log holds are
    // written back from the store's own descriptor. Answers what it did now, or nothing.
    std::string KeepLog(bool damaged);
    // What `KeepLog` did last, for the stop's line, or nothing.
    std::string Kept();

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
        uint32_t schema = 0;  // the schema's version, which only rises
    };
    // What is wrong with the file at `path` against `noted`, or nothing; `found` is what its look found.
    static std::string Differs(const std::string& path, const Identity& noted, struct stat& found);
    Header ReadHeader() const;
    // With the mutex held, once the database's size or times moved: what is wrong with its content, or nothing.
    std::string Examine(off_t size);
    std::string JudgeHeader(const Header& header, off_t size) const;
    // With the mutex held: whether the database in the folder is still the one that the store's log belongs to.
    bool DatabaseIsOwn();
    // With the mutex held: writes the store's log, read from its descriptor, as the file `target`, synced. False when
    // it cannot, or `target` is taken and not `overEmpty`.
    bool CopyLogTo(const std::string& target, bool overEmpty) const;

    std::string _path;
    int _database = -1;  // read for the header; closed after SQLite's connections, as it closes its own
    int _logFile = -1;   // the log as the store opened it, readable whatever becomes of its name
    Identity _noted;
    Identity _log;
    Identity _index;
    std::mutex _mutex;
    off_t _largest = 0;       // the database's size as last seen, or as compacted: nothing else shrinks it
    uint32_t _changes = 0;    // the header's change counter as last seen: it never goes back
    uint32_t _schema = 0;     // the header's schema version as last seen: nor does it
    struct timespec _seen{};  // the database's last change as last seen, with its size
    off_t _seenSize = -1;
    std::string _lost;
    bool _databaseLost = false;  // the database itself, not its log or index; once found, for good
    bool _logAside = false;      // the log was set aside: nothing of it stands beside the database any more
    std::string _kept;           // what `KeepLog` did last
};

}  // namespace qv::service
