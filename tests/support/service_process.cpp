/*
 * Runs quorvane-server as a child process and controls it by signals. Start builds the command
 * line, forks through Spawn and learns the port from the first line that the child prints. From
 * then on `_pid` tells the state: above 0 there is a child that must still be waited for, and -1
 * means there is none, which makes Kill, Terminate, Signal and AwaitEnd harmless to repeat.
 * RunToEnd stands apart from that state and collects the output of a single run.
 */
#include "support/service_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace qv::test {

namespace {

constexpr int kStartLimitMs = 20'000;

// A descriptor of -1 leaves that stream as the test's own. The caller keeps its descriptors and
// must close them itself.
pid_t Spawn(const std::vector<std::string>& arguments, int outputFd, int errorFd, int descriptorLimit = 0,
            int descriptorsTaken = 0, const std::vector<std::string>& environment = {}, bool hangUpIgnored = false) {
    std::vector<char*> argv;
    std::string program = ServiceProcess::ProgramPath();
    argv.push_back(program.data());
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Made before the fork: the child of a process with threads may only call what is safe in a signal handler.
    // The test's own variables first, since the first of a name is the one read.
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // As a shell starts it, whatever the test's own process ignores.
        signal(SIGPIPE, SIG_DFL);
        // An ignored signal stays ignored across execve, which is how the choice made here reaches
        // the program.
        signal(SIGHUP, hangUpIgnored ? SIG_IGN : SIG_DFL);
        if (outputFd >= 0) dup2(outputFd, STDOUT_FILENO);
        if (errorFd >= 0) dup2(errorFd, STDERR_FILENO);
        if (descriptorLimit > 0) {
            // Soft and hard limit are set alike, so that the program cannot simply raise its soft
            // limit again.
            const rlimit limit{static_cast<rlim_t>(descriptorLimit), static_cast<rlim_t>(descriptorLimit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // Opened without O_CLOEXEC, so they stay open in the program and count against the limit
        // set above.
        for (int i = 0; i < descriptorsTaken; ++i) open("/dev/null", O_RDONLY);
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve fails. _exit skips the exit handlers and the buffered output that
        // the child copied from the test; 127 is what a shell answers for a command it cannot
        // find.
        _exit(127);
    }
    return pid;
}

// The first line that the program writes, or empty when none comes in time.
std::string ReadLine(int fd, int limitMs) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, limitMs) > 0) {
        char chunk[64];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        line.append(chunk, static_cast<size_t>(got));
    }
    return line.substr(0, line.find('\n'));
}

}  // namespace

// Expects the server in the same folder as the running test program, whatever the working
// directory is.
std::string ServiceProcess::ProgramPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvane-server").string();
}

ServiceProcess::ServiceProcess(Options options) : _options(std::move(options)) { Start(); }

ServiceProcess::~ServiceProcess() {
    if (_pid > 0) Terminate();
}

void ServiceProcess::Start(uint16_t port) {
    std::vector<std::string> arguments = {"--port", std::to_string(port), "--data-dir", _options.dataDir};
    if (!_options.databaseUrl.empty()) arguments.insert(arguments.end(), {"--database", _options.databaseUrl});
    arguments.insert(arguments.end(), _options.arguments.begin(), _options.arguments.end());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int errorFd = _options.errorFile.empty()
                            ? -1
                            : open(_options.errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    _pid = Spawn(arguments, pipeFds[1], errorFd, _options.descriptorLimit, _options.descriptorsTaken,
                 _options.environment, _options.hangUpIgnored);
    // With our copy of the write end closed, a child that dies before printing ends the read at
    // once instead of after the whole start limit.
    close(pipeFds[1]);
    if (errorFd >= 0) close(errorFd);
    const std::string line = ReadLine(pipeFds[0], kStartLimitMs);
    close(pipeFds[0]);
    _port = line.empty() ? 0 : static_cast<uint16_t>(std::stoi(line));
    if (_port == 0) {
        // A child that printed nothing in time may still be running, so it is ended and reaped
        // before the test fails.
        Kill();
        FAIL() << "quorvane-server did not start";
    }
}

void ServiceProcess::Kill() {
    if (_pid <= 0) return;
    kill(_pid, SIGKILL);
    int status = 0;
    // Reaps the child, so no zombie is left and its files and port are free when Kill returns.
    // Clearing `_pid` afterwards keeps later signals from reaching a process that was given the
    // same number.
    waitpid(_pid, &status, 0);
    _pid = -1;
}

int ServiceProcess::Terminate() {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    const int status = AwaitEnd();
    EXPECT_EQ(status, 0) << "quorvane-server ended badly after SIGTERM";
    return status;
}

void ServiceProcess::Signal(int signal) {
    if (_pid > 0) kill(_pid, signal);
}

int ServiceProcess::AwaitEnd(int limitSeconds) {
    if (_pid <= 0) return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    pid_t ended = 0;
    // With WNOHANG, waitpid answers 0 while the child runs, so the loop can watch the deadline as
    // well, looking every 5 ms.
    while ((ended = waitpid(_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
        ADD_FAILURE() << "quorvane-server did not end within " << limitSeconds << " s";
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
        _pid = -1;
        return -1;
    }
    _pid = -1;
    // An exit with status 3 answers 3; an end by SIGSEGV has no exit status and answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServiceProcess::Restart() {
    Kill();
    Start();
}

void ServiceProcess::RestartOnTheSamePort() {
    const uint16_t port = _port;
    Kill();
    Start(port);
}

int ServiceProcess::RunToEnd(const std::vector<std::string>& arguments, std::string* output,
                             const std::string& errorFile) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    // Without an error file both streams share the pipe, so `output` holds errors and ordinary
    // text together.
    const int errorFd =
        errorFile.empty() ? pipeFds[1] : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t pid = Spawn(arguments, pipeFds[1], errorFd);
    close(pipeFds[1]);
    // When both streams share the pipe this descriptor was closed just above, and a second close
    // could hit one that another thread has opened since.
    if (errorFd != pipeFds[1] && errorFd >= 0) close(errorFd);
    std::string text;
    char chunk[256];
    // Read to the end before waiting: a program that prints more than the pipe holds would block
    // in its write, and waitpid would not return.
    for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qv::test
