// What the idle main menu's frames paint and what a boss fight's frames call, counted by quorvane-bench on virtual
// time, so that the same frames give the same figures on a busy machine and in any build: a change that paints more
// of a still screen, or splits a battle's frames into more draw calls, fails here before the benchmark would show it.
#include <gmock/gmock.h>

#include "support/program_figures.h"

namespace qv {
namespace {

// Today's figures, at the benchmark's 1920x1080, with a little room for rounding between builds.
constexpr double kMostIdlePaintedThousands = 168;
constexpr double kMostBattleDrawCalls = 63;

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

}  // namespace
}  // namespace qv
