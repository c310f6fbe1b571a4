// The SQLite database's files in its data folder. A store writes through the files that it opened: one deleted,
// replaced or cut short beneath it takes every later write where no start will find it, and a start that finds the
// database gone would make a new, empty one where the players' was.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace qv::service {

// Why a start must not make a new store at `databasePath`: the folder has held one (its note of the service that
// served it, its outbox, the database's log) but the database is missing or empty. Empty when the database is there
// or the folder never held one.
std::string LostDatabaseFault(const std::string& databasePath);

// The database, its log and the log's index as the store opened them.
class DatabaseFiles {
public:
    // Notes the files as they are now: once the store has opened them.
    explicit DatabaseFiles(std::string databasePath);

    // Why the files in the folder are no longer the ones that the store writes, or nothing. From any thread; once
    // lost, lost for good.
    std::string Lost();

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
    };
    // What is wrong with the file at `path` against `noted`, or nothing.
    static std::string Differs(const std::string& path, const Identity& noted);

    std::string _path;
    Identity _database;
    Identity _log;
    Identity _index;
    std::mutex _mutex;
    off_t _largest = 0;  // the database's size as last seen: it only grows, nothing here shrinks it
    std::string _lost;
};

}  // namespace qv::service
