// Keeps a second service off a database that one already serves: an exclusive lock on a file beside it, held while
// the service runs and let go by the system when the process ends, however it ends. Two services writing one SQLite
// file would each keep its own single writer, and neither would hold every player's lock. (A tool that opens the
// store beside a service, as tests do to look at it, takes no such lock.)
#pragma once

#include <string>

namespace qv::service {

class DatabaseLock {
public:
    // Throws StoreError, naming the process that holds the lock, when another holds it.
    explicit DatabaseLock(const std::string& databasePath);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    int _file = -1;
};

}  // namespace qv::service
