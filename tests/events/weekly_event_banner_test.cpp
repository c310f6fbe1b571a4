/*
 * Checks the main menu's weekly event banner against scripted server answers and a virtual clock.
 * Each test that shows the banner first sets both status answers, then calls Place, which loads
 * the menu and attaches the banner, and then looks at the screen. The date decides which event is
 * running and the answers decide whether a reward waits, so both must be set before Place.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "campaign/stage_map_fixture.h"
#include "events/legacy/weekly_boss_event_banner.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"
#include "events/rewards/weekly_boss_event_rewards_popup.h"
#include "menu/main/main_menu_controller.h"

namespace qv {
namespace {

using legacy::WeeklyBossEventBanner;

TEST(WeeklyEventBanner, DurationsRoundTheLastMinuteUp) {
    EXPECT_EQ(WeeklyBossEventBanner::FormatDuration(TimeSpan::FromSeconds(59)), "1m");
    EXPECT_EQ(WeeklyBossEventBanner::FormatDuration(TimeSpan::FromHours(1)), "1h 0m");
    EXPECT_EQ(WeeklyBossEventBanner::FormatDuration(TimeSpan::FromHours(25)), "1d 1h");
    EXPECT_EQ(WeeklyBossEventBanner::FormatDuration(TimeSpan::FromMinutes(-3)), "0m");
}

class WeeklyBanner : public test::StageMapTest {
protected:
    void Place(DateTime when) {
        // The clock moves before the menu loads, so nothing in the menu starts from another date.
        // The controller looked up below exists only once the scene is loaded.
        Clock::SetVirtual(when);
        game.Load("MainMenu");
        game.Wait(0.5);
        WeeklyBossEventBanner::Ensure(Widget(Scenes::FindComponent<MainMenuController>()).RootCanvas());
        game.Wait(2);
    }
};

TEST_F(WeeklyBanner, AClaimGoesFirstThenTheLiveEventThenThePreview) {
    server->On(&IBackendService::GetWeeklyBossEventStatus).Answer({.success = true, .canClaim = true, .rank = 3});
    // The success flag sits in a base of this status, which a designated initializer cannot name,
    // so it is set separately. Both events now offer a claim, and the boss rush's must be the one
    // shown.
    WeeklyArenaEventStatus progress{.canClaimProgress = true};
    progress.success = true;
    server->On(&IBackendService::GetWeeklyArenaEventStatus).Answer(progress);
    Place({2026, 12, 30, 12});  // Wednesday: the rush's week has ended
    Shot("weekly_banner_claim");
    EXPECT_TRUE(WeeklyBossEventBanner::IsBannerVisible());
    EXPECT_TRUE(Sees("REWARD READY"));
    EXPECT_TRUE(Sees("Rank #3"));
    game.Tap("@BossRushCard");
    game.Wait(0.5);
    EXPECT_TRUE(WeeklyBossEventRewardsPopup::IsOpen());
}

TEST_F(WeeklyBanner, OnASundayTheClashIsLiveAndATapOpensItsRewards) {
    server->On(&IBackendService::GetWeeklyBossEventStatus).Answer({.success = true});
    server->On(&IBackendService::GetWeeklyArenaEventStatus).Answer({{.success = true, .score = 1250}});
    // A Sunday is the last day of the clash, and the boss rush starts the next midnight: the live
    // event must win.
    Place({2026, 12, 27, 12});
    EXPECT_TRUE(Sees("ARENA CLASH"));
    EXPECT_TRUE(Sees("LIVE NOW"));
    EXPECT_TRUE(Sees("Score 1,250"));
    EXPECT_TRUE(game.Sees("Ends in"));
    game.Tap("@BossRushCard");
    game.Wait(0.5);
    EXPECT_TRUE(WeeklyArenaEventRewardsPopup::IsOpen());
}

TEST_F(WeeklyBanner, WithNothingToShowItStaysHidden) {
    server->On(&IBackendService::GetWeeklyBossEventStatus).Answer({.success = true});
    server->On(&IBackendService::GetWeeklyArenaEventStatus).Answer({{.success = true}});
    // The rush ended at midnight and the next clash starts on Friday. Both answers succeed, so the
    // banner hides for want of an event or claim, not because a request failed.
    Place({2026, 12, 30, 12});
    EXPECT_FALSE(WeeklyBossEventBanner::IsBannerVisible());
}

}  // namespace
}  // namespace qv
