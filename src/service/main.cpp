// quorvane-server: the game's online service. `quorvane-server --help` lists its options.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "base/command_line.h"
#include "base/log.h"
#include "service/server.h"
#include "service/server_options.h"

namespace {

qv::service::Server* running = nullptr;

// The first SIGTERM or SIGINT drains the service; another ends it at once.
void StopOnSignal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        for (int heard = 0;; ++heard) {
            int signal = 0;
            sigwait(&signals, &signal);
            if (!running) continue;
            if (heard == 0) {
                running->Drain();
            } else {
                running->Stop();
            }
        }
    }).detach();
}

// Each connection is a descriptor: the service takes all that the system lets it have.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qv::service::ServerSettings settings;
    qv::CommandLine commandLine("quorvane-server", QV_VERSION, "Quorvane's online service.");
    qv::service::AddServerOptions(commandLine, settings);
    if (const std::optional<int> status = commandLine.Parse(argc, argv)) return *status;
    // Before anything touches the disk, so that a mistake leaves no data folder behind.
    if (const std::string fault = qv::service::ServerOptionsFault(settings); !fault.empty()) {
        return commandLine.Fail(fault);
    }
    RaiseDescriptorLimit();
    qv::Log::SetStamped(true);
    try {
        StopOnSignal();
        qv::service::Server server(settings);
        running = &server;
        std::printf("%u\n", static_cast<unsigned>(server.Port()));
        std::fflush(stdout);
        server.Run();
        running = nullptr;
        return 0;
    } catch (const std::exception& fault) {
        return commandLine.Fail(fault.what());
    }
}
