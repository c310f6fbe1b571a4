// Online, what the service counts from the stages it settles: the daily missions, which the device does not count
// itself, and a mission claimed just before a kill is paid once; the rankings' boards, reached by the menu's Ranking.
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "journeys/later_journey.h"
#include "journeys/online_journey.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"

namespace qv {
namespace {

constexpr const char* kClearStages = "Mission_Daily_ClearStages";

class OnlineMissions : public LaterRoad<test::OnlineJourney> {
protected:
    OnlineMissions() : LaterRoad(KeepingGameTime{}) {}

    void PrepareOnline() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            MakeVeteran(player, 3);
            player.gems = 0;
        });
        PlayOnline();
    }
    void WinThreeStages() {
        RelicBossOnboarding::MarkIntroDone();
        ArenaOnboarding::MarkIntroDone();
        EnterMode("Campaign");
        for (const char* stage : {"@Stage_4", "@Stage_5", "@Stage_6"}) {
            TapAndWait(stage);
            Win(std::string(stage) == "@Stage_4" ? kWholeSquad : Squad{});
            ReturnToTheMap();
        }
        HomeToTheMenu();
    }
    void IntoTheMissions() {
        DeclineTheWelcomePack();
        game.Tap("@SubMenuMission");
        game.UntilScene("Missions", 5);
        game.Wait(1);
    }
};

TEST_F(OnlineMissions, StagesWonOnTheServiceCountAndTheirMissionIsPaidOnceThroughAKill) {
    PrepareOnline();
    FromTheMenu([&] {
        WinThreeStages();
        IntoTheMissions();
        // Three of the five battles and the three stages, as the service settled them.
        EXPECT_EQ(Player().GetMissionProgress(kClearStages), 3);
        EXPECT_TRUE(Sees("3 / 5"));
        Shot("online_missions_counted");
        // Claimed, and the game killed before the service's answer could be seen.
        TapAndWait(fmt::format("@{}/ClaimGroup/ClaimButton", kClearStages));
        EXPECT_TRUE(Player().IsMissionClaimed(kClearStages));
        EXPECT_EQ(Player().gems, 10);
    });
    // The next sitting: the claim was settled once, and the mission is no longer offered.
    FromTheMenu([&] {
        game.Wait(10);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
        IntoTheMissions();
        EXPECT_TRUE(Player().IsMissionClaimed(kClearStages));
        EXPECT_EQ(Player().gems, 10);
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_TRUE(kept.IsMissionClaimed(kClearStages));
    EXPECT_EQ(kept.gems, 10);
}

TEST_F(OnlineMissions, TheRankingShortcutShowsTheBoardsThatTheServiceCounted) {
    PrepareOnline();
    FromTheMenu([&] {
        WinThreeStages();
        game.Run("tap Ranking \n until-text PWR 10 \n wait 1");
        const std::string you = Player().displayName + " (You)";
        EXPECT_TRUE(Sees(you));
        TapAndWait("MONSTER KILLS");
        game.Wait(2);
        Shot("online_rankings_monsters");
        EXPECT_TRUE(Sees(you));
        EXPECT_GT(Player().totalMonsterKills, 0);
    });
    service.Kill();
    EXPECT_GT(StoredProfile().totalMonsterKills, 0);
}

}  // namespace
}  // namespace qv
