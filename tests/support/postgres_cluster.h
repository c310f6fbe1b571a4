// A PostgreSQL of the test's own: a fresh cluster in a temporary folder that listens only on a Unix socket there, and
// is stopped and removed with this object. Run as root, the server runs as the `postgres` user, since PostgreSQL
// refuses root. The server dies with the process that started it, so a crashed test leaves none behind.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

#include "support/temp_folder.h"

namespace qv::test {

// Why no cluster could be started: a test fails with it, it is never skipped.
struct PostgresClusterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PostgresCluster {
public:
    // Starts the server and creates the database "quorvane". Throws PostgresClusterError.
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;

    // postgresql:///quorvane?host=FOLDER&user=postgres
    const std::string& Url() const { return _url; }
    // Creates another database of the cluster and gives its URL.
    std::string CreateDatabase(const std::string& name);

    // Stops the server at once, as a crash of its machine would, and starts it again on the same files.
    void Restart();
    // The two halves of a restart, for a test that looks at what happens while the database is down.
    void Stop();
    void Start();
    // Stops the server and every process of it where it stands (SIGSTOP), as a machine that hangs would: its
    // sockets stay open and nothing answers. Resume lets them all go on.
    void Pause();
    void Resume();

private:
    TempFolder _folder;
    std::string _binaries;
    std::string _url;
    pid_t _server = -1;
};

}  // namespace qv::test
