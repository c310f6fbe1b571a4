// Keeps a second service off a data folder that one already serves: two services writing one SQLite file would each
// run a single writer of its own, and neither would then hold every player's lock, so one player's calls could run at
// once on both and a grant be paid twice. The lock is an exclusive `flock` on the folder itself, which no tidy-up of
// its files removes, and one on the note beside the database, which older builds take instead: each build then
// refuses to start beside the other. Both are held while the service runs and let go by the system when the process
// ends, however it ends. The note names the process, for the message of a service refused. It keeps services apart,
// not readers: a backup or an operator's query may open the database beside the running service, as SQLite allows.
#pragma once

#include <string>

namespace qv::service {

class DatabaseLock {
public:
    // Throws StoreError, naming the process that holds the lock, when another holds either.
    explicit DatabaseLock(const std::string& databasePath);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // Writes this process's id into the note beside the database; once the store is open, since a note that names a
    // process also tells a later start that the folder has held a store.
    void NameHolder() const;
    // Makes the note again, locked and naming this process, when it was deleted or replaced beneath the service: an
    // older build, which locks the note alone, would otherwise start beside it. From one thread at a time.
    void KeepNote();

private:
    std::string _notePath;
    int _folder = -1;
    int _note = -1;
    bool _noteTaken = false;  // another holds the lock on a note made meanwhile; told once
};

}  // namespace qv::service
