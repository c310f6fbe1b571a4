// The benchmark runs its steps as programs of their own: each must be the very program that started them, whatever
// happened to its file meanwhile.
#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/format.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// What the program printed, errors too, and how it ended.
struct Ended {
    int status = -1;
    std::string output;
};

Ended RunShell(const std::string& command) {
    Ended ended;
    FILE* pipe = popen(command.c_str(), "r");
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) ended.output += static_cast<char>(c);
    ended.status = WEXITSTATUS(pclose(pipe));
    return ended;
}

// A build that replaces the benchmark's file while it runs, as a rebuild does, takes its old file away: the steps
// still run, and print their figures.
TEST(BenchStepsTest, RunWhenTheProgramsFileWasBuiltAnewMeanwhile) {
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path folder = fs::temp_directory_path() / fmt::format("quorvane-bench-steps-{}", getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(built / "quorvane-bench", folder / "quorvane-bench");
    fs::create_directory_symlink(built / "assets", folder / "assets");
    // Once the program runs from its file, the file goes.
    const Ended run = RunShell(fmt::format(
        "unset DISPLAY WAYLAND_DISPLAY; cd {0} && {{ ./quorvane-bench --only scenes 2>&1 & started=$!; "
        "for i in $(seq 400); do readlink /proc/$started/exe | grep -q {0}/quorvane-bench && break; sleep 0.05; done; "
        "rm quorvane-bench; wait $started; }}",
        folder.string()));
    fs::remove_all(folder);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("scene_load_ms")) << run.output;
}

}  // namespace
}  // namespace qv
