// A short run of quorvane-load, on PostgreSQL so that every figure is measured: the benchmark's own checks of every
// answer and of the ledger must pass, and the figures that are goals of zero must be zero.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/postgres_cluster.h"
#include "support/program_figures.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using Outcome = test::ProgramRun;

// A run that takes longer than `limitSeconds` is killed, and fails.
Outcome RunLoad(const std::string& options, int limitSeconds = 600) {
    return test::RunBuiltProgram("quorvane-load", options, limitSeconds);
}

TEST(LoadBenchmarkTest, AShortRunOnPostgresLosesNothingAndDoublesNothing) {
    test::PostgresCluster cluster;
    Outcome outcome =
        RunLoad("--players 16 --seconds 2 --connections 300 --kills 3 --threads 1 --database '" + cluster.Url() + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* name : {"calls_per_s", "saturated_p99_ms", "p99_ms", "paced_calls_per_s", "decide_p50_ms",
                             "decide_p99_ms", "open_connections", "lost_writes", "doubled_grants", "memory_mib"}) {
        EXPECT_TRUE(outcome.figures.contains(name)) << name << " is missing:\n" << outcome.output;
    }
    EXPECT_GT(outcome.figures["calls_per_s"], 0);
    EXPECT_GT(outcome.figures["memory_mib"], 0);
    EXPECT_EQ(outcome.figures["open_connections"], 300);
    EXPECT_EQ(outcome.figures["lost_writes"], 0);
    EXPECT_EQ(outcome.figures["doubled_grants"], 0);
}

// A service that does not come back after a kill fails the run at once, saying why, instead of holding it for ever.
TEST(LoadBenchmarkTest, AServiceThatDoesNotStartAgainFailsTheRun) {
    const TempFolder folder;
    const std::string server = folder.Path() + "/once";
    std::ofstream(server) << "#!/bin/sh\n"
                          << "[ -e " << folder.Path() << "/started ] && exit 1\n"
                          << "touch " << folder.Path() << "/started\n"
                          << "exec " << std::filesystem::read_symlink("/proc/self/exe").parent_path().string()
                          << "/quorvane-server \"$@\"\n";
    std::filesystem::permissions(server, std::filesystem::perms::owner_all);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome =
        RunLoad("--players 4 --seconds 0.5 --connections 10 --kills 2 --threads 1 --server " + server, 120);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_THAT(outcome.output, testing::HasSubstr("the service stopped as it started (exit status 1)"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(LoadBenchmarkTest, RefusesWhatItDoesNotKnow) {
    const Outcome outcome = RunLoad("--players many");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.output, testing::HasSubstr("usage: quorvane-load"));
}

}  // namespace
}  // namespace qv
