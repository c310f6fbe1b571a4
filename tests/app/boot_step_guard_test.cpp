/*
 * Checks the time limits on boot steps and the report about a boot that never finished. BeginBoot
 * starts both the budget and the record of a running boot, and EndBoot clears that record.
 */
#include <gtest/gtest.h>

#include "app/boot/boot_step_guard.h"
#include "base/clock.h"
#include "engine/scene/application.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

TEST(BootStepGuard, CountsForegroundTimeAgainstTheStepAndTheBudget) {
    const CompletionSource<> never;
    // Before BeginBoot there is no current boot, so the step ends at once.
    EXPECT_EQ(BootStepGuard::RunAsync(never.GetTask(), {1000}).Result().error, "boot attempt superseded");

    BootStepGuard::BeginBoot();
    test::StepSeconds(40);
    // The step asks for 10 seconds, but 40 of the budget are gone and it gets the remaining 5. The
    // paused minute does not count, so after 4 more seconds it is still running.
    const auto step = BootStepGuard::RunAsync(never.GetTask(), {10'000, "slow"});
    Application::SetPaused(true);
    test::StepSeconds(60);
    Application::SetPaused(false);
    test::StepSeconds(4);
    EXPECT_TRUE(step.IsRunning());
    EXPECT_EQ(test::Await(step).error, "timed out after 5000 ms");

    // The budget is now spent, so the step's function must not even be called.
    const auto unreachable = []() -> Task<int> { throw std::logic_error("there is no time to start this"); };
    EXPECT_EQ(test::Await(BootStepGuard::RunAsync<int>(unreachable, {1000})).error, "boot budget exhausted");
    // A step that timed out may still fail later; that is logged instead of being lost.
    never.TrySetException(std::runtime_error("late"));
    test::StepFrames();
    EXPECT_TRUE(test::WasLogged("abandoned boot task later finished with: runtime_error: late"));
}

TEST(BootStepGuard, ReportsAnUnfinishedBootOnce) {
    test::TrackedEvents events;
    BootStepGuard::BeginBoot();
    Clock::Advance(TimeSpan::FromSeconds(90));
    // The first boot had no EndBoot, so this one finds it unfinished after 90 seconds. Two calls
    // make one report, and after EndBoot the next start finds nothing to report.
    BootStepGuard::BeginBoot();
    for (int i = 0; i < 2; ++i) BootStepGuard::ReportPreviousInterruptedBootAfterAuthentication();
    BootStepGuard::EndBoot();
    BootStepGuard::BeginBoot();
    BootStepGuard::ReportPreviousInterruptedBootAfterAuthentication();
    EXPECT_EQ(events.Count("boot_previous_run_interrupted"), 1);
    EXPECT_EQ(events.Last("boot_previous_run_interrupted")["age_seconds"], 90);
}

}  // namespace
}  // namespace qv
