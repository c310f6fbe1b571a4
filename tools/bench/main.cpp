// Prints one "name value unit" line for each figure. Start-up can be timed only once in a process, so the program runs
// itself: once to prepare a save, and once to play it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/log.h"
#include "measurements.h"

namespace qv::bench {
namespace {

// A player who never sells anything.
constexpr int kHoardedGear = 20'000;

bool RunSelf(std::string step, std::string folder, std::string detail) {
    std::string program = "/proc/self/exe";
    std::string startedAt = std::to_string(WallMilliseconds());
    char* const arguments[] = {program.data(), step.data(), folder.data(), startedAt.data(), detail.data(), nullptr};
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) == 0) waitpid(child, &status, 0);
    return status == 0;
}

int RunAll(const std::string& detail) {
    std::string folder = std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX";
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    std::string hoard = std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX";
    if (!mkdtemp(hoard.data())) throw std::runtime_error("cannot make a temporary folder");
    const bool done = RunSelf("prepare", folder, detail) && RunSelf("play", folder, detail) &&
                      RunSelf("prepare-hoard", hoard, detail) && RunSelf("boot", hoard, detail);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(hoard);
    return done ? 0 : 1;
}

int Run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return RunAll("");
    if (arguments == std::vector<std::string>{"--detail"}) return RunAll(arguments[0]);
    if (arguments.size() != 4) {
        fmt::print("usage: quorvane-bench [--detail]\n  --detail  also print each scene's figures\n");
        return arguments[0] == "--help" ? 0 : 2;
    }
    if (arguments[0] == "prepare" || arguments[0] == "prepare-hoard") {
        PrepareSave(arguments[1], arguments[0] == "prepare" ? 0 : kHoardedGear);
    } else if (arguments[0] == "boot") {
        MeasureBoot(arguments[1], "boot_work_20k_gear_ms");
    } else {
        MeasureAll(arguments[1], std::stod(arguments[2]), !arguments[3].empty());
    }
    return 0;
}

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) {
    int status = 1;
    qv::RunGuarded([&] { status = qv::bench::Run({argv + 1, argv + argc}); });
    return status;
}
