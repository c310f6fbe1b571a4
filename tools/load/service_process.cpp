/*
 * Runs the service as a child process, tracked by its pid and port. Start forks, points the
 * child's output at the log, executes the program and polls the port until it accepts; Kill ends
 * and reaps the child but keeps the port for the next Start. A pid above zero marks a child still
 * to be reaped, so a repeated Kill does nothing. Start overwrites the pid, so a running child must
 * be killed first.
 */
#include "service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/strings.h"

namespace qv::load {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);

// The kernel's choice of a free port; the service binds it a moment later.
int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    // After a bind to port 0, getsockname fills in the port that the kernel picked.
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    close(probe);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

// Decodes waitpid's packed status: 32512 (127 * 256) gives "exit status 127", and 9 gives "signal
// 9".
std::string HowItEnded(int status) {
    if (WIFEXITED(status)) return fmt::format("exit status {}", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return fmt::format("signal {}", WTERMSIG(status));
    return fmt::format("status {}", status);
}

}  // namespace

ServiceProcess::ServiceProcess(ServiceSettings settings) : _settings(std::move(settings)) {}

ServiceProcess::~ServiceProcess() { Kill(); }

// Again on the same port, since the players' connections know it.
void ServiceProcess::Start() {
    if (_port == 0) _port = FreePort();
    // Every virtual player calls from 127.0.0.1, so the limits per address are off; those per account hold. Players
    // that call flat out send more events than the service's own bound, which a crowd of people never reaches.
    std::vector<std::string> arguments = {
        _settings.program, "--port", std::to_string(_port), "--data-dir", _settings.dataDir,
        "--address-rate",  "0",      "--event-rate",        "0"};
    if (!_settings.databaseUrl.empty()) {
        arguments.push_back("--database");
        arguments.push_back(_settings.databaseUrl);
    }
    // These pointers lead into `arguments`, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Taken before the fork, so the child can notice a parent that died before prctl took effect.
    // The death signal follows the forking thread, so that thread must outlive the service.
    const pid_t parent = getpid();
    _pid = fork();
    if (_pid < 0) throw std::runtime_error("cannot start the service");
    if (_pid == 0) {
        // Appending keeps the output of earlier runs. The dup2 copies stay open across execv,
        // while `out` itself closes.
        const int out = open(_settings.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
        // A benchmark that dies leaves no service behind.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the parent's exit handlers and buffered
        // output.
        _exit(127);
    }
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!Accepts(_port)) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            // The child is already reaped, and its pid may be reused, so Kill must not signal it.
            _pid = -1;
            throw std::runtime_error(
                fmt::format("the service stopped as it started ({}); see {}", HowItEnded(status), _settings.log));
        }
        // The pid stays set here, so Kill still ends the slow child.
        if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the service did not start in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ServiceProcess::Kill() {
    if (_pid <= 0) return;
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
}

int64_t ServiceProcess::ResidentBytes() const {
    if (_pid <= 0) return 0;
    std::ifstream status(fmt::format("/proc/{}/status", _pid));
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmRSS:")) continue;
        // "VmRSS: 5120 kB" splits into "5120" and "kB", and gives 5120 * 1024 = 5242880 bytes.
        const std::vector<std::string> parts = Split(Trim(line.substr(6)), ' ', EmptyParts::Drop);
        return parts.empty() ? 0 : ParseInt64(parts[0]).value_or(0) * 1024;
    }
    return 0;
}

}  // namespace qv::load
