// Prints one "name value unit" line for each figure. Start-up can be timed only once in a process, so the program runs
// itself: once to prepare a save, and once to play it; or, asked to, plays in its own process, where a profiler that
// wraps it sees the play.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/log.h"
#include "measurements.h"

namespace qv::bench {
namespace {

// A player who never sells anything.
constexpr int kHoardedGear = 20'000;

// By its own file, rather than by /proc/self/exe, which under a profiler that wraps the process names the profiler;
// but a file built anew or taken away since the program started is no longer its own, and the steps run the program
// that is running, as /proc/self/exe names it still.
std::string OwnProgram() {
    constexpr std::string_view kProcessOwn = "/proc/self/exe", kGone = " (deleted)";
    std::error_code error;
    const std::string program = std::filesystem::read_symlink(kProcessOwn, error).string();
    return error || program.ends_with(kGone) ? std::string(kProcessOwn) : program;
}

bool RunSelf(std::string step, std::string folder, std::string detail) {
    std::string program = OwnProgram();
    std::string startedAt = std::to_string(WallMilliseconds());
    char* const arguments[] = {program.data(), step.data(), folder.data(), startedAt.data(), detail.data(), nullptr};
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) == 0) waitpid(child, &status, 0);
    // A step that crashed prints nothing of its own, its figures lost with its buffered output: say how it ended.
    if (status != 0 && child != 0 && WIFSIGNALED(status)) {
        fmt::print(stderr, "quorvane-bench: the {} step ended by signal {}\n", step, WTERMSIG(status));
    } else if (status != 0) {
        fmt::print(stderr, "quorvane-bench: the {} step failed (status {})\n", step, status);
    }
    return status == 0;
}

int RunAll(const Options& options) {
    const std::string detail = options.Text();
    std::string folder = std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX";
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    std::string hoard = std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX";
    if (!mkdtemp(hoard.data())) throw std::runtime_error("cannot make a temporary folder");
    bool done = RunSelf("prepare", folder, detail);
    if (done && options.inProcess) {
        MeasureAll(folder, WallMilliseconds(), options);
    } else {
        done = done && RunSelf("play", folder, detail);
    }
    if (options.only.empty()) done = done && RunSelf("prepare-hoard", hoard, detail) && RunSelf("boot", hoard, detail);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(hoard);
    return done ? 0 : 1;
}

constexpr const char* kUsage =
    R"(usage: quorvane-bench [--detail] [--window WxH] [--in-process]
                      [--only idle|battle|scenes|memory|counts|rasteriser]
  --detail        also print each scene's figures
  --in-process    play in this process, after preparing the save in another, so that a profiler that wraps the
                  process measures the play, as in
                    valgrind --tool=callgrind quorvane-bench --only counts --in-process
                  (without it the play runs in a process of its own, which valgrind follows only with
                  --trace-children=yes); first_frame_ms then leaves out the process's own start
  --window WxH    play in a real window of that size on the display, instead of an offscreen one of 1920x1080
  --only FIGURE   measure the main menu left alone (idle), a battle on auto (battle), the start and the scenes'
                  first frames (scenes), the memory held on the menu after them (memory), or what the idle menu's
                  frames paint and a boss fight's frames call, counted on virtual time (counts), or what a pixel
                  painted from a picture costs the graphics driver by each road it may take (rasteriser), and
                  nothing else
With --detail, QV_BENCH_FRAMES=FILE in the environment writes each of the fight's frames to FILE, one a line: its
number, kind (pan, shake, shaft step, other, round a pan's ends, readying a pan: 0 to 5), wall clock, processor time
and the game's thread in ms, then 1 or 0 for a step of the light's shafts, its draw calls, then 1 or 0 for a volley's
vignette and for the units' resting step, when it began by the monotonic clock in ms, and the pages that the game's
thread and the whole process faulted in.
)";

bool IsFigure(const std::string& only) {
    return only == "idle" || only == "battle" || only == "scenes" || only == "memory" || only == "counts" ||
           only == "rasteriser";
}

std::optional<Options> Parse(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool valued = i + 1 < arguments.size();
        if (arguments[i] == "--detail") {
            options.detail = true;
        } else if (arguments[i] == "--in-process") {
            options.inProcess = true;
        } else if (arguments[i] == "--window" && valued) {
            options.window = WindowSize::Parse(arguments[++i]);
            if (!options.window) return std::nullopt;
        } else if (arguments[i] == "--only" && valued && IsFigure(arguments[i + 1])) {
            options.only = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int Run(const std::vector<std::string>& arguments) {
    const bool step = arguments.size() == 4 && !arguments[0].starts_with("--");
    if (!step) {
        const std::optional<Options> options = Parse(arguments);
        if (!options) fmt::print("{}", kUsage);
        if (options && options->only == "rasteriser") return MeasureRasteriser(*options), 0;
        return options ? RunAll(*options) : arguments == std::vector<std::string>{"--help"} ? 0 : 2;
    }
    if (arguments[0] == "prepare" || arguments[0] == "prepare-hoard") {
        PrepareSave(arguments[1], arguments[0] == "prepare" ? 0 : kHoardedGear);
    } else if (arguments[0] == "boot") {
        MeasureBoot(arguments[1], "boot_work_20k_gear_ms");
    } else {
        MeasureAll(arguments[1], std::stod(arguments[2]), Options::FromText(arguments[3]).value_or(Options{}));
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
