#include "support/postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "base/strings.h"
#include "support/child_processes.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr auto kStartLimit = std::chrono::seconds(60);

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// PostgreSQL refuses to run as root; Debian's package makes the `postgres` user for it.
std::optional<Account> ServerAccount() {
    if (geteuid() != 0) return std::nullopt;
    const passwd* entry = getpwnam("postgres");
    if (!entry) throw PostgresClusterError("running as root, and there is no `postgres` user to run PostgreSQL as");
    return Account{entry->pw_uid, entry->pw_gid};
}

bool HasInitdb(const fs::path& folder) { return access((folder / "initdb").c_str(), X_OK) == 0; }

// QV_POSTGRES_BIN if set, else the newest of Debian's versions, else the folder of `initdb` on the PATH.
std::string BinariesFolder() {
    if (const char* chosen = std::getenv("QV_POSTGRES_BIN")) return chosen;
    std::optional<int> newest;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        const std::optional<int> version = ParseInt(entry.path().filename().string());
        if (version && HasInitdb(entry.path() / "bin") && (!newest || *version > *newest)) newest = version;
    }
    if (newest) return fmt::format("/usr/lib/postgresql/{}/bin", *newest);
    for (const std::string& folder : Split(OrElse(std::getenv("PATH") ? std::getenv("PATH") : "", "/usr/bin"), ':')) {
        if (!folder.empty() && HasInitdb(folder)) return folder;
    }
    throw PostgresClusterError("PostgreSQL's initdb is not installed (Debian: the package postgresql)");
}

std::string Tail(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Forks a child that runs `arguments` with its output appended to `log`, as `account` when given. The child of
// `dieWithParent` is sent SIGQUIT, PostgreSQL's immediate shutdown, when the thread that started it ends.
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& log, std::optional<Account> account,
            bool dieWithParent) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    if (account && (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0)) _exit(126);
    // Set after the change of user, which clears it.
    if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

void Run(const std::vector<std::string>& arguments, const fs::path& log, std::optional<Account> account) {
    const pid_t child = Spawn(arguments, log, account, false);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw PostgresClusterError(
            fmt::format("{} failed (status {}):\n{}", fs::path(arguments[0]).filename().string(), status, Tail(log)));
    }
}

// The eighth line of postmaster.pid is the server's state; "ready" once it accepts connections.
bool IsReady(const fs::path& data) {
    std::ifstream pidFile(data / "postmaster.pid");
    std::string line;
    for (int i = 0; i < 8 && std::getline(pidFile, line); ++i) {
        if (i == 7) return Trim(line) == "ready";
    }
    return false;
}

}  // namespace

PostgresCluster::PostgresCluster() : _binaries(BinariesFolder()) {
    const std::optional<Account> account = ServerAccount();
    if (account && chown(_folder.Path().c_str(), account->uid, account->gid) != 0) {
        throw PostgresClusterError("cannot give the cluster's folder to the `postgres` user");
    }
    Run({_binaries + "/initdb", "--pgdata=" + _folder.Path() + "/data", "--username=postgres", "--auth=trust",
         "--encoding=UTF8", "--locale=C", "--no-sync", "--no-instructions"},
        _folder.Path() + "/initdb.log", account);
    Start();
    _url = CreateDatabase("quorvane");
}

PostgresCluster::~PostgresCluster() { Stop(); }

std::string PostgresCluster::CreateDatabase(const std::string& name) {
    Run({_binaries + "/createdb", "--host=" + _folder.Path(), "--username=postgres", name},
        _folder.Path() + "/createdb.log", std::nullopt);
    return fmt::format("postgresql:///{}?host={}&user=postgres", name, _folder.Path());
}

void PostgresCluster::Restart() {
    Stop();
    Start();
}

void PostgresCluster::Start() {
    const fs::path data = _folder.Path() + "/data";
    const fs::path log = _folder.Path() + "/server.log";
    // No TCP at all; durability against a crash of the machine is not what tests measure.
    _server = Spawn({_binaries + "/postgres", "-D", data.string(), "-k", _folder.Path(), "-c",
                     "listen_addresses=", "-c", "fsync=off", "-c", "full_page_writes=off", "-c", "max_connections=300"},
                    log, ServerAccount(), true);
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!IsReady(data)) {
        int status = 0;
        if (_server < 0 || waitpid(_server, &status, WNOHANG) != 0) {
            _server = -1;
            throw PostgresClusterError("PostgreSQL stopped as it started:\n" + Tail(log));
        }
        if (std::chrono::steady_clock::now() > limit) {
            Stop();
            throw PostgresClusterError("PostgreSQL was not ready within a minute:\n" + Tail(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The server first, and its children once it has stopped: a backend that it was starting when the signal came is
// one of them only then, since a fork under way finishes before the stop. The list is read again to resume them, as
// the number of a process that ended meanwhile may be another's by then.
void PostgresCluster::Pause() {
    if (_server < 0) return;
    kill(_server, SIGSTOP);
    int status = 0;
    pid_t seen = 0;
    while ((seen = waitpid(_server, &status, WUNTRACED)) < 0 && errno == EINTR) {
    }
    if (seen != _server || !WIFSTOPPED(status)) {
        _server = -1;
        throw PostgresClusterError("PostgreSQL ended instead of stopping where it stood");
    }
    for (const pid_t child : ChildrenOf(_server)) kill(child, SIGSTOP);
}

void PostgresCluster::Resume() {
    if (_server < 0) return;
    for (const pid_t child : ChildrenOf(_server)) kill(child, SIGCONT);
    kill(_server, SIGCONT);
}

void PostgresCluster::Stop() {
    if (_server < 0) return;
    Resume();  // a stopped server would hold the signal until then
    kill(_server, SIGQUIT);
    waitpid(_server, nullptr, 0);
    _server = -1;
}

}  // namespace qv::test
