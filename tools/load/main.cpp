// quorvane-load: the service's benchmark. Prints one "name value unit" line for each figure, and fails when an
// answer broke a rule or a write was lost or a grant doubled.
//
//   quorvane-load [--players N] [--seconds S] [--pause-ms MS] [--connections N] [--kills N] [--threads N]
//                 [--database URL] [--server PATH]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/log.h"
#include "base/strings.h"
#include "load_run.h"

namespace qv::load {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: quorvane-load [--players N] [--seconds S] [--pause-ms MS] [--connections N] [--kills N] [--threads N]\n"
    "                     [--database postgresql://...] [--server PATH]\n";

// The built service sits beside this program.
std::string ServerBeside() { return (fs::read_symlink("/proc/self/exe").parent_path() / "quorvane-server").string(); }

std::optional<LoadOptions> ParseOptions(const std::vector<std::string>& arguments) {
    LoadOptions options;
    options.server = ServerBeside();
    // Arguments are read in pairs of name and value, and a name given twice keeps its last value.
    // An unknown name or a value out of range gives no options at all.
    for (size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        const std::string& value = arguments[i + 1];
        // Parsed before the name is known; for a value that is no whole number it is empty, and
        // the branches that need one are then passed over.
        const std::optional<int> number = ParseInt(value);
        if (name == "--database") {
            options.databaseUrl = value;
        } else if (name == "--server") {
            options.server = value;
        } else if (name == "--seconds" && ParseDouble(value) && *ParseDouble(value) > 0) {
            options.seconds = *ParseDouble(value);
        } else if (number && *number >= 0 && name == "--players") {
            // Zero is allowed for players, connections and kills, which LoadRun's loops then skip,
            // but not for the pause or the threads.
            options.players = *number;
        } else if (number && *number > 0 && name == "--pause-ms") {
            options.pauseMs = *number;
        } else if (number && *number >= 0 && name == "--connections") {
            options.connections = *number;
        } else if (number && *number >= 0 && name == "--kills") {
            options.kills = *number;
        } else if (number && *number > 0 && name == "--threads") {
            options.threads = *number;
        } else {
            return std::nullopt;
        }
    }
    // A name left without its value is refused here, as the loop stops before it.
    if (arguments.size() % 2 != 0) return std::nullopt;
    return options;
}

// Each connection is a descriptor, in this program and in the service that it starts.
void AllowManyConnections() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. The service
        // inherits the limit, so this must come before it is started. If raising fails, the run
        // goes on with the old limit.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void Print(const Figures& figures) {
    fmt::print("calls_per_s {:.0f} calls/s\n", figures.callsPerSecond);
    fmt::print("saturated_p99_ms {:.2f} ms\n", figures.saturatedP99Milliseconds);
    fmt::print("p99_ms {:.2f} ms\n", figures.p99Milliseconds);
    fmt::print("paced_calls_per_s {:.0f} calls/s\n", figures.pacedCallsPerSecond);
    fmt::print("decide_p50_ms {:.2f} ms\n", figures.decideP50Milliseconds);
    fmt::print("decide_p99_ms {:.2f} ms\n", figures.decideP99Milliseconds);
    fmt::print("open_connections {} connections\n", figures.openConnections);
    fmt::print("lost_writes {} writes\n", figures.lostWrites);
    // Empty when the phase with two services did not run, and then the line is left out rather
    // than printed as 0.
    if (figures.doubledGrants) fmt::print("doubled_grants {} grants\n", *figures.doubledGrants);
    fmt::print("memory_mib {:.1f} MiB\n", figures.memoryMib);
    // Pushes the figures out before the messages that follow on the standard error, as standard
    // output is buffered when it goes to a file or pipe.
    std::fflush(stdout);
}

int Run(const std::vector<std::string>& arguments) {
    std::optional<LoadOptions> options = ParseOptions(arguments);
    if (!options) {
        std::fputs(kUsage, stderr);
        // A lone "--help" has no value and so fails to parse like any bad argument; only the
        // status sets it apart, 0 against 2.
        return arguments == std::vector<std::string>{"--help"} ? 0 : 2;
    }
    AllowManyConnections();
    std::string folder = fs::temp_directory_path() / "quorvane-load-XXXXXX";
    // mkdtemp writes the name it chose over the six X's in place, so the string must be modifiable
    // and holds the real path afterwards.
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    options->dataDir = folder;
    // Takes the part that mkdtemp chose: "quorvane-load-a1B2c3" gives "a1B2c3", which sets this
    // run's player ids apart from those of another run on the same database.
    options->runId = fs::path(folder).filename().string().substr(std::string_view("quorvane-load-").size());
    Figures figures;
    int64_t faults = 0;
    {
        // The block ends the run, joining its threads and destroying its service object, before
        // the folder they use can be removed. The faults are printed inside it because the tally
        // belongs to the run.
        LoadRun run(*options);
        figures = run.Run();
        faults = figures.faults;
        for (const std::string& fault : run.Seen().FirstFaults()) fmt::print(stderr, "quorvane-load: {}\n", fault);
    }
    Print(figures);
    if (options->databaseUrl.empty()) fmt::print(stderr, "quorvane-load: doubled grants need --database\n");
    // Grants that were not measured count as 0, so a run without a database can still succeed.
    const bool sound = faults == 0 && figures.lostWrites == 0 && figures.doubledGrants.value_or(0) == 0;
    if (sound) {
        // Only a sound run removes its folder; otherwise the logs stay for the message below to
        // point to.
        fs::remove_all(folder);
    } else {
        fmt::print(stderr, "quorvane-load: {} answers broke a rule; the services' logs are in {}\n", faults, folder);
    }
    return sound ? 0 : 1;
}

}  // namespace
}  // namespace qv::load

int main(int argc, char** argv) {
    // Starts as a failure, so that the status is not 0 if Run throws before it can assign one.
    int status = 1;
    // The pair of pointers builds the argument list without the program's name, which ParseOptions
    // would otherwise take for an option.
    qv::RunGuarded([&] { status = qv::load::Run({argv + 1, argv + argc}); });
    return status;
}
