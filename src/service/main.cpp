// quorvane-server: the game's online service. `quorvane-server --help` lists its options.
#include <sys/resource.h>

#include <cstdio>
#include <exception>

#include "base/command_line.h"
#include "base/log.h"
#include "service/server.h"
#include "service/server_options.h"
#include "service/shutdown_signals.h"
#include "service/startup_line.h"

namespace {

// Each connection is a descriptor: the service takes all that the system lets it have.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// While it lives, a signal drains the server; it goes before the server does.
struct SignalsDrain {
    explicit SignalsDrain(qv::service::Server& server) { qv::service::DrainOnSignal(server); }
    ~SignalsDrain() { qv::service::ForgetServerOnSignal(); }
    SignalsDrain(const SignalsDrain&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    qv::service::ServerSettings settings;
    qv::CommandLine commandLine("quorvane-server", QV_VERSION, "Quorvane's online service.");
    qv::service::AddServerOptions(commandLine, settings);
    if (const std::optional<int> status = commandLine.Parse(argc, argv)) return *status;
    // Before anything touches the disk, so that a mistake leaves no data folder behind.
    if (const std::string fault = qv::service::ServerUsageFault(settings); !fault.empty()) {
        return commandLine.FailUsage(fault);
    }
    if (const std::string fault = qv::service::ServerFilesFault(settings); !fault.empty()) {
        return commandLine.Fail(fault);
    }
    RaiseDescriptorLimit();
    qv::Log::SetStamped(true);
    settings.version = QV_VERSION;
    try {
        qv::service::ListenForShutdownSignals(settings.listener.drainSeconds);
        qv::service::Server server(settings);
        const SignalsDrain signals(server);
        qv::Log::Record("start", qv::service::StartupLine(settings, server.Port()));
        std::printf("%u\n", static_cast<unsigned>(server.Port()));
        std::fflush(stdout);
        server.Run();
        return 0;
    } catch (const std::exception& fault) {
        return commandLine.Fail(qv::OneLogLine(fault.what()));
    }
}
