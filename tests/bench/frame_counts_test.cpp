// What the idle main menu's frames paint and what a boss fight's frames call, counted by quorvane-bench on virtual
// time, so that the same frames give the same figures on a busy machine and in any build: a change that paints more
// of a still screen, or splits a battle's frames into more draw calls, fails here before the benchmark would show it.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "base/format.h"
#include "base/strings.h"

namespace qv {
namespace {

// Today's figures, at the benchmark's 1920x1080, with a little room for rounding between builds.
constexpr double kMostIdlePaintedThousands = 716;
constexpr double kMostBattleDrawCalls = 95;

struct Outcome {
    int status = 0;
    std::string output;
    std::map<std::string, double> figures;  // the "name value unit" lines
};

Outcome RunBench(const std::string& options) {
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // Offscreen, whatever display the tests have.
    const std::string command =
        fmt::format("unset DISPLAY WAYLAND_DISPLAY; timeout -s KILL 600 {}/quorvane-bench {} 2>&1", folder, options);
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) outcome.output += static_cast<char>(c);
    outcome.status = WEXITSTATUS(pclose(pipe));
    for (const std::string& line : Split(outcome.output, '\n')) {
        const std::vector<std::string> words = Split(line, ' ');
        if (words.size() == 3 && ParseDouble(words[1])) outcome.figures[words[0]] = *ParseDouble(words[1]);
    }
    return outcome;
}

TEST(FrameCountsTest, TheIdleMenuPaintsAndTheFightCallsNoMoreThanToday) {
    Outcome outcome = RunBench("--only counts");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ASSERT_TRUE(outcome.figures.contains("idle_painted_kpx")) << outcome.output;
    ASSERT_TRUE(outcome.figures.contains("battle_draw_calls")) << outcome.output;
    // Counted at all: a menu that painted nothing, or a fight that drew nothing, would pass any bound.
    EXPECT_GT(outcome.figures["idle_painted_kpx"], 0);
    EXPECT_GT(outcome.figures["battle_draw_calls"], 0);
    EXPECT_LE(outcome.figures["idle_painted_kpx"], kMostIdlePaintedThousands);
    EXPECT_LE(outcome.figures["battle_draw_calls"], kMostBattleDrawCalls);
}

}  // namespace
}  // namespace qv
