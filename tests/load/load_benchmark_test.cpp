// A short run of quorvane-load, on PostgreSQL so that every figure is measured: the benchmark's own checks of every
// answer and of the ledger must pass, and the figures that are goals of zero must be zero.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "base/strings.h"
#include "support/postgres_cluster.h"

namespace qv {
namespace {

struct Outcome {
    int status = 0;
    std::string output;
    std::map<std::string, double> figures;  // the "name value unit" lines
};

Outcome RunLoad(const std::string& options) {
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    FILE* pipe = popen((folder + "/quorvane-load " + options + " 2>&1").c_str(), "r");
    Outcome outcome;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) outcome.output += static_cast<char>(c);
    outcome.status = WEXITSTATUS(pclose(pipe));
    for (const std::string& line : Split(outcome.output, '\n')) {
        const std::vector<std::string> words = Split(line, ' ');
        if (words.size() == 3 && ParseDouble(words[1])) outcome.figures[words[0]] = *ParseDouble(words[1]);
    }
    return outcome;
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

TEST(LoadBenchmarkTest, RefusesWhatItDoesNotKnow) {
    const Outcome outcome = RunLoad("--players many");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.output, testing::HasSubstr("usage: quorvane-load"));
}

}  // namespace
}  // namespace qv
