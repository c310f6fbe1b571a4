// The relic hunt's rewards popup reports what the player sees and does there, as a funnel of the relic path.
#include <gtest/gtest.h>

#include "analytics/analytics.h"
#include "analytics/telemetry_fixture.h"
#include "base/clock.h"
#include "events/rewards/weekly_boss_event_rewards_popup.h"

namespace qv::test {
namespace {

class RelicHuntPopupTelemetry : public test::TelemetryTest {};

TEST_F(RelicHuntPopupTelemetry, TheRelicHuntNamesTheWeeksBossAndReportsWhatThePlayerDoes) {
    StartAnalytics();
    SignInOnline("player-1");
    // Assign writes into the profile that SignInOnline creates, so the sign-in has to come before
    // it.
    Assign("retention_e3_v1", "relic_path_v1", "treatment_v1");
    // Both the boss names and the countdown hang on this moment: from 26 August at 12:00, "1d 12h"
    // runs to 28 August at 00:00. The clock is set before Show so that the popup opens at that
    // time.
    Clock::SetVirtual({2026, 8, 26, 12});
    WeeklyRelicEventRewardsPopup::Show();
    game.Wait(0.5);
    Shot("relic_hunt_rewards");
    EXPECT_TRUE(Sees("RELIC HUNT"));
    EXPECT_TRUE(Sees("GLOBAL LEADERBOARD: Inferno Demon - ends in 1d 12h. Next week: Pyralis the Eternal."));
    EXPECT_TRUE(Sees("Only kills of this week's global boss give event points."));
    EXPECT_EQ(events.Last("mode_funnel_step")["reason"].AsString(), "global_only_or_authority_unavailable");
    game.Tap("CLOSE");
    game.Wait(0.5);
    EXPECT_FALSE(WeeklyRelicEventRewardsPopup::IsOpen());
    // Closing reports a step of its own, so the last funnel event is no longer the one read before
    // the tap.
    EXPECT_EQ(events.Last("mode_funnel_step")["phase"].AsString(), "dismissed");
    EXPECT_EQ(events.Last("mode_funnel_step")["mode"].AsString(), "relic_hunt");
}

}  // namespace
}  // namespace qv::test
