// Online, a launch that finds the service down: the start pauses, says so at each retry, and goes on once the service
// answers again, and the lost connection ends with it.
#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class OnlineOutage : public test::OnlineJourney {
protected:
    // Past the tutorial, today's login rewards taken, so that their popups keep out of the way.
    static void Veteran(PlayerProfile& player) {
        test::Steps::PastTheTutorial(player, 8, 7);
        const std::string today = Clock::UtcNow().DayKey();
        player.daily7DayLastLoginUtc = player.daily30DayLastLoginUtc = today;
        player.daily7DayCurrentDay = player.daily7DayLastClaimedDay = std::max(1, player.daily7DayCurrentDay);
        player.daily30DayCurrentDay = std::max({1, player.daily30DayCurrentDay, player.daily30DayLastClaimedDay});
        player.daily30DayLastClaimedDay = player.daily30DayCurrentDay;
    }
};

TEST_F(OnlineOutage, AStartWithTheServiceDownGoesOnOnceItIsBackAndTheLostConnectionEnds) {
    MakeAccountOnTheService(Veteran);
    service.Kill();
    PlayOnline();
    Launch([&] {
        test::TrackedEvents events;
        test::ExpectError("Login failed");
        Boot();
        game.UntilText("STARTUP PAUSED", 30);
        EXPECT_TRUE(ConnectivityMonitor::IsOffline());
        game.Tap("RETRY");
        game.UntilText("The game servers are still out of reach.", 10);
        Shot("online_start_service_down");
        // The monitor checks again while the start stays paused, and finds no one signed in to ask with.
        game.Wait(10);

        const test::ServiceOfThisLaunch back(service);
        game.Tap("RETRY");
        game.UntilScene("MainMenu", 30);
        game.Wait(5);
        Shot("online_start_service_back");
        EXPECT_FALSE(Sees("STARTUP PAUSED"));
        EXPECT_FALSE(Sees("Connection lost"));
        EXPECT_FALSE(ConnectivityMonitor::IsOffline()) << "the service answered the start";
        EXPECT_EQ(events.Count("connectivity_lost"), 1);
        EXPECT_EQ(events.Count("connectivity_restored"), 1);
        EXPECT_EQ(GameServices::SignedInPlayerId(), PlayerId());
    });
}

}  // namespace
}  // namespace qv
