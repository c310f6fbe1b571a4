/*
 * Checks how the app compares versions, when it offers an optional update and how it reports one
 * that was installed. The version tests feed in a TitleConfig or plain strings, while the store
 * test goes through GooglePlayUpdateService first, because the later report depends on the target
 * remembered there.
 */
#include <gtest/gtest.h>

#include "app/update/google_play_update_service.h"
#include "app/update/version_update_service.h"
#include "base/clock.h"
#include "core/records/title_config.h"
#include "engine/scene/node.h"
#include "platform/device.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Updates = VersionUpdateService;

// A leading v, a suffix such as -beta or +7 and outer spaces do not matter, and a missing part
// counts as zero, so 1.4.0 is not older than 1.4.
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

// Snoozing 2.0 silences neither 2.1 nor the offer made a full day later.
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

    events.Clear();
    // The three values stand for three launches: one still on the old version, the first on the
    // new one, and a repeat that must stay silent.
    for (const char* running : {"1.1", "1.2", "1.2"}) {
        Device::Facts().appVersion = running;
        Updates::ReportCompletedIfNeeded();
    }
    EXPECT_EQ(events.Count("app_update"), 1);
    EXPECT_EQ(events.Last("app_update")["current_version"], "1.2");
}

}  // namespace
}  // namespace qv
