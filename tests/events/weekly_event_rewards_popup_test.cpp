/*
 * Checks the texts of the weekly event reward popups, then the boss rush popup itself in a running
 * game. The text helpers are called directly with chosen values. The popup tests set the clock
 * where the wording depends on it, open the popup, wait for it to appear, and compare what the
 * player sees and what the overlay registry reports.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "engine/scene/scenes.h"
#include "events/rewards/weekly_boss_event_rewards_popup.h"
#include "events/rewards/weekly_event_reward_texts.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

using namespace WeeklyEventRewardTexts;

TEST(WeeklyEventRewardTexts, DurationsAndShortNames) {
    EXPECT_EQ(FormatDuration(TimeSpan::FromHours(49.5)), "2d 1h");
    EXPECT_EQ(FormatDuration(TimeSpan::FromMinutes(90)), "1h 30m");
    // Below an hour a started minute counts as a whole one, so 59.2 minutes give 60m and do not
    // carry over into 1h 0m. From an hour on the remainder is dropped: 3h 7m 40s stays 3h 7m.
    EXPECT_EQ(FormatDuration(TimeSpan::FromMinutes(59.2)), "60m");
    EXPECT_EQ(FormatDuration(TimeSpan::FromMinutes(-5)), "0m");
    EXPECT_EQ(FormatDuration(TimeSpan::FromSeconds(3 * 3600 + 7 * 60 + 40)), "3h 7m");

    EXPECT_EQ(ShortShardName("RelicShardLegendary"), "Legendary");
    EXPECT_EQ(ShortShardName(""), "Shards");
    // A key without the known prefix comes back unchanged, and an empty one falls back to a
    // general word.
    EXPECT_EQ(ShortShardName("Mystery"), "Mystery");
    EXPECT_EQ(ShortTomeName("SkillTomeRare"), "Rare");
    EXPECT_EQ(FormatTomeReward(WeeklyBossEventReward{.tomeKey = "SkillTomeEpic", .tomeCount = 2}), "2 Epic");
    // A tome reward needs both a key and a count above zero; lacking either, it is shown as a
    // dash.
    EXPECT_EQ(FormatTomeReward(WeeklyBossEventReward{.tomeKey = "SkillTomeEpic", .tomeCount = 0}), "-");
    EXPECT_EQ(FormatTomeReward(WeeklyBossEventReward{.tomeCount = 1}), "-");

    EXPECT_EQ(RelicHuntScoringNote(WeeklyRelicPersonalBracket{
                  .globalBossId = "Demon02", .personalBossId = "TempestWyvern", .isLowerBracket = true}),
              "GLOBAL: only Inferno Demon affects the global leaderboard. YOUR HUNT: Tempest Wyvern is your "
              "server-assigned lower bracket and scores separately.");
}

class WeeklyRewardsPopups : public test::SignedInGameTest {};

TEST_F(WeeklyRewardsPopups, TheBossRushShowsItsTiersAndWhenItRuns) {
    // From Saturday noon to the start at Monday 00:00 is 36 hours, hence 1d 12h below.
    Clock::SetVirtual({2026, 12, 26, 12});  // a Saturday
    WeeklyBossEventRewardsPopup::Show();
    // The second call must not build the contents again: the root still has two children.
    WeeklyBossEventRewardsPopup::Show();
    game.Wait(0.5);
    EXPECT_EQ(Scenes::Find("WeeklyBossEventRewardsPopup")->ChildCount(), 2);
    EXPECT_TRUE(Sees("WEEKLY BOSS RUSH"));
    EXPECT_TRUE(Sees("Starts in 1d 12h. Runs for 48 hours."));
    EXPECT_TRUE(Sees("Rank 201+"));
    EXPECT_TRUE(Sees("Boss kills give event points."));
    Shot("boss_rush_rewards");
    game.Tap("CLOSE");
    game.Wait(0.5);
    EXPECT_FALSE(WeeklyBossEventRewardsPopup::IsOpen());

    // Monday noon is 12 hours into the 48, which leaves 36 hours, again 1d 12h. The popup was
    // closed before, so this call builds its text for the new time.
    Clock::SetVirtual({2026, 12, 28, 12});
    WeeklyBossEventRewardsPopup::Show();
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Live now - ends in 1d 12h."));
}

// Over the menu it stands as the event hub that opened it: the menu's own popups wait, and the back key closes it.
TEST_F(WeeklyRewardsPopups, TheBackKeyClosesItAndTheMenuWaitsWhileItIsOpen) {
    WeeklyBossEventRewardsPopup::Show();
    game.Wait(0.5);
    EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::EventHubPopup));
    EXPECT_EQ(BackKey::CloseTopmost(), BackKey::Taken::Closed);
    game.Wait(0.5);
    EXPECT_FALSE(WeeklyBossEventRewardsPopup::IsOpen());
    // The registry entry must go with the popup, or the menu would go on waiting for an overlay
    // that is no longer there.
    EXPECT_FALSE(OverlayRegistry::IsOpen(OverlayKind::EventHubPopup));
}

}  // namespace
}  // namespace qv
