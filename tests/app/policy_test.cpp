/*
 * Checks the rules that decide how the app starts and presents itself: version comparison and
 * update offers, the time limits of boot steps, the frame rate and the outgoing links. The tests
 * set device facts, configuration and time by hand, call the static services, and read the outcome
 * from return values, tracked events, the log or the recorded links. Time moves only when a test
 * steps or advances it, so limits can be checked to the second.
 */
#include <gtest/gtest.h>

#include "app/app_performance_config.h"
#include "app/app_urls.h"
#include "app/boot/boot_step_guard.h"
#include "app/update/google_play_update_service.h"
#include "app/update/version_update_service.h"
#include "core/records/title_config.h"
#include "engine/assets/data_assets.h"
#include "engine/runtime/clock.h"
#include "engine/scene/application.h"
#include "engine/scene/node.h"
#include "platform/device.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Updates = VersionUpdateService;

// Parts compare as numbers, so 1.10 is above 1.9 although it sorts below it as text. A malformed
// side, such as "1..4" or a version of five parts, makes the answer false, so bad data never
// counts as an update. In the same way "soon" is passed over for Android and the general 3.0 is
// used.
TEST(VersionPolicy, ComparesOnlyWellFormedVersions) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"v1.4.0-beta", "1.4.1", true}, {"V1.4.0+7", "1.4", false}, {"1.9.9", " 2.0 ", true},
        {"1.10", "1.9", false},         {"1..4", "2", false},       {"1", "1.4.0.0.1", false},
    };
    for (const auto& [current, target, older] : cases) EXPECT_EQ(Updates::IsOlder(current, target), older) << current;
    const TitleConfig config{.latestVersion = "3.0", .androidLatestVersion = "soon", .iosLatestVersion = "4"};
    EXPECT_EQ(Updates::ResolveLatestVersionForPlatform(&config, RuntimePlatform::Android), "3.0");
    EXPECT_EQ(Updates::ResolveLatestVersionForPlatform(&config, RuntimePlatform::IPhonePlayer), "4");
}

// The snooze is tied to the version it was given for: 2.1 is offered while 2.0 is still silent. At
// exactly 24 hours 2.0 is offered again.
TEST(VersionPolicy, ASnoozeHoldsForADayAndForThatVersion) {
    const TitleConfig offered{.latestVersion = "2.0"};
    const TitleConfig newer{.latestVersion = "2.1"};
    Updates::SnoozeOptional("2.0");
    EXPECT_FALSE(Updates::ShouldOfferOptional(&offered));
    EXPECT_TRUE(Updates::ShouldOfferOptional(&newer));
    Clock::Advance(TimeSpan::FromHours(24));
    EXPECT_TRUE(Updates::ShouldOfferOptional(&offered));
}

TEST(VersionPolicy, AnUpdateFromTheStorePageIsReportedOnceItHasArrived) {
    test::TrackedEvents events;
    bool storeOpened = false;
    Component& host = Node::Create("Host").AddComponent<Component>();
    ASSERT_TRUE(GooglePlayUpdateService::TryStartImmediate(host, "1.2", true, [&] { storeOpened = true; }, {}));
    EXPECT_TRUE(storeOpened);
    EXPECT_EQ(events.Last("app_update")["phase"], "fallback_store");

    // The start of the update was tracked under the same event name, so it is cleared before
    // counting. Running 1.1 reports nothing because the target 1.2 is not reached, the first run
    // of 1.2 reports, and the second finds nothing left to report.
    events.Clear();
    for (const char* running : {"1.1", "1.2", "1.2"}) {
        Device::Facts().appVersion = running;
        Updates::ReportCompletedIfNeeded();
    }
    EXPECT_EQ(events.Count("app_update"), 1);
    EXPECT_EQ(events.Last("app_update")["current_version"], "1.2");
}

TEST(BootStepGuard, CountsForegroundTimeAgainstTheStepAndTheBudget) {
    const CompletionSource<> never;
    // No boot has begun yet, so the step is turned away at once instead of waiting for its 1000
    // ms.
    EXPECT_EQ(BootStepGuard::RunAsync(never.GetTask(), {1000}).Result().error, "boot attempt superseded");

    BootStepGuard::BeginBoot();
    test::StepSeconds(40);
    // The step asks for 10 seconds, but 40 are already spent and it gets only the 5 that remain.
    // The 60 paused seconds count against neither limit, so after 4 more seconds it still runs,
    // and the error names 5000 ms.
    const auto step = BootStepGuard::RunAsync(never.GetTask(), {10'000, "slow"});
    Application::SetPaused(true);
    test::StepSeconds(60);
    Application::SetPaused(false);
    test::StepSeconds(4);
    EXPECT_TRUE(step.IsRunning());
    EXPECT_EQ(test::Await(step).error, "timed out after 5000 ms");

    // The step is passed as a function rather than a started task, so with the budget used up it
    // is never called. Had it run, its own exception would be the error here.
    const auto unreachable = []() -> Task<int> { throw std::logic_error("there is no time to start this"); };
    EXPECT_EQ(test::Await(BootStepGuard::RunAsync<int>(unreachable, {1000})).error, "boot budget exhausted");
    // The guard keeps watching a task it gave up on, so a late failure ends in the log.
    never.TrySetException(std::runtime_error("late"));
    test::StepFrames();
    EXPECT_TRUE(test::WasLogged("abandoned boot task later finished with: runtime_error: late"));
}

TEST(BootStepGuard, ReportsAnUnfinishedBootOnce) {
    test::TrackedEvents events;
    BootStepGuard::BeginBoot();
    Clock::Advance(TimeSpan::FromSeconds(90));
    // A second BeginBoot without an EndBoot marks the first boot as interrupted, with an age of 90
    // seconds. Reporting uses the mark up, so the second call adds nothing, and the boot closed by
    // EndBoot leaves no mark.
    BootStepGuard::BeginBoot();
    for (int i = 0; i < 2; ++i) BootStepGuard::ReportPreviousInterruptedBootAfterAuthentication();
    BootStepGuard::EndBoot();
    BootStepGuard::BeginBoot();
    BootStepGuard::ReportPreviousInterruptedBootAfterAuthentication();
    EXPECT_EQ(events.Count("boot_previous_run_interrupted"), 1);
    EXPECT_EQ(events.Last("boot_previous_run_interrupted")["age_seconds"], 90);
}

TEST(PerformanceProfile, AWeakPhoneRunsAtThirtyFrames) {
    Device::Facts() = {
        .platform = RuntimePlatform::Android, .operatingSystem = "Android OS 9 / api-28", .memoryMb = 3072};
    AppPerformanceConfig::Configure();
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    // Memory stays at 3072 MB, so the newer system alone lifts the rate from 30 to 60.
    Device::Facts().operatingSystem = "Android OS 10 / API-29";
    AppPerformanceConfig::Configure();
    EXPECT_EQ(Application::TargetFrameRate(), 60);
}

// Only the support address is set, so the single recorded link must come from the feedback call.
// Spaces have to arrive as %20 for the mail link to stay valid.
TEST(AppUrls, AnUnsetLinkOpensNothingAndFeedbackIsEscaped) {
    DataAssets::Provide(AppUrls::kSettingsKey, AppUrls{.SUPPORT_EMAIL = "help@example.org"});
    AppUrls::OpenDiscord();
    AppUrls::OpenFeedback();
    ASSERT_EQ(Links::Recorded().size(), 1u);
    EXPECT_TRUE(Links::Recorded()[0].starts_with("mailto:help@example.org?subject=Quorvane%20feedback&body=Tell%20us"));
}

}  // namespace
}  // namespace qv
