// What the idle main menu's frames paint and what a boss fight's frames call, counted by quorvane-bench on virtual
// time, so that the same frames give the same figures on a busy machine and in any build: a change that paints more
// of a still screen, or splits a battle's frames into more draw calls, fails here before the benchmark would show it.
#include <gmock/gmock.h>

#include <string>

#include "support/program_figures.h"

namespace qv {
namespace {

// Today's figures, at the benchmark's 1920x1080, with a little room for rounding between builds.
constexpr double kMostIdlePaintedThousands = 168;
constexpr double kMostBattleDrawCalls = 43;

TEST(FrameCountsTest, TheIdleMenuPaintsAndTheFightCallsNoMoreThanToday) {
    test::ProgramRun run = test::RunBuiltProgram("quorvane-bench", "--only counts", 600);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(run.figures.contains("idle_painted_kpx")) << run.output;
    ASSERT_TRUE(run.figures.contains("battle_draw_calls")) << run.output;
    // Counted at all: a menu that painted nothing, or a fight that drew nothing, would pass any bound.
    EXPECT_GT(run.figures["idle_painted_kpx"], 0);
    EXPECT_GT(run.figures["battle_draw_calls"], 0);
    EXPECT_LE(run.figures["idle_painted_kpx"], kMostIdlePaintedThousands);
    EXPECT_LE(run.figures["battle_draw_calls"], kMostBattleDrawCalls);
}

// What the idle menu's counted frames paint, as the benchmark prints it in detail, less what is timed.
std::string IdleMenuCounted(const std::string& output) {
    const std::size_t line = output.find("# idle menu:");
    if (line == std::string::npos) return "";
    return output.substr(line, output.find("; the game's thread", line) - line);
}

// The idle menu's timed seconds show as many frames as the machine manages, more in one run than in another; the
// frames counted after them start at the same moment of virtual time all the same, and paint the same, in a play step
// of its own or in the process started.
TEST(FrameCountsTest, TheIdleMenusCountedFramesRepeatWhateverTheTimedSecondsShowed) {
    const test::ProgramRun apart = test::RunBuiltProgram("quorvane-bench", "--only idle --detail", 600);
    const test::ProgramRun within = test::RunBuiltProgram("quorvane-bench", "--only idle --detail --in-process", 600);
    ASSERT_EQ(apart.status, 0) << apart.output;
    ASSERT_EQ(within.status, 0) << within.output;
    ASSERT_THAT(IdleMenuCounted(apart.output), testing::HasSubstr("thousand pixels")) << apart.output;
    EXPECT_EQ(IdleMenuCounted(within.output), IdleMenuCounted(apart.output));
    EXPECT_TRUE(within.figures.contains("idle_menu_cpu_pct")) << within.output;
}

}  // namespace
}  // namespace qv
