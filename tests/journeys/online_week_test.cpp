// Online, a week of a veteran's days on the service's clock: the day's missions earned by battles won and claimed,
// turned over at the day's reset, and battle pass tiers claimed, with a kill right after a claim in the middle of the
// week; the service keeps each claim once.
#include <fstream>
#include <tuple>

#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "journeys/online_journey.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"

namespace qv {
namespace {

constexpr const char* kClearStages = "Mission_Daily_ClearStages";

class OnlineWeek : public LaterRoad<test::OnlineJourney> {
protected:
    OnlineWeek() : LaterRoad(KeepingGameTime{}) {}

    // A veteran just short of the pass's first tier, who has settled the one-time offers that would otherwise present
    // themselves on the menu.
    void PrepareTheWeek() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            MakeVeteran(player, 3);
            player.gems = 0;
            player.battlePassSeasonId = "season_1";
            player.battlePassXp = 95;
            player.welcomeOfferPurchased = player.ruvavirAscensionOfferPurchased = true;
            player.shopTutorialChestClaimed = true;
        });
    }
    void NextDay() { Clock::Advance(TimeSpan::FromDays(1)); }
    // One sitting from the menu, its login rewards left unclaimed and the modes' lessons met.
    void Sitting(const std::function<void()>& play, Ending ending) {
        PlayOnline();
        Launch(
            [&] {
                Boot();
                test::Steps::MeetTheModesLessons();
                game.UntilScene("MainMenu");
                game.Wait(2);
                ClearTheMenu();
                DeclineTheWelcomePack();
                play();
            },
            ending);
    }
    // What the menu opens by itself, each left for later: the day's login rewards, which the account's first battle
    // on this device may bring, and the supply drop that days away have readied.
    void ClearTheMenu() {
        CloseTheLoginRewards();
        if (game.Sees("SUPPLY DROP READY!")) TapAndWait("LATER");
    }
    void WinStages(const std::vector<const char*>& stages) {
        ClearTheMenu();
        EnterMode("Campaign");
        for (const char* stage : stages) {
            TapAndWait(stage);
            // The squad screen remembers a sitting's first squad.
            Win(stage == stages.front() ? kWholeSquad : Squad{});
            ReturnToTheMap();
        }
        HomeToTheMenu();
    }
    void IntoTheMissions() {
        ClearTheMenu();
        game.Tap("@SubMenuMission");
        game.UntilScene("Missions", 5);
        game.Wait(1);
    }
    void IntoThePass() {
        ClearTheMenu();
        game.Run("tap \"BATTLE PASS\" \n until-scene BattlePass 5 \n wait 1");
    }
    void BackToTheMenu() { game.Run("tap @Button_Back \n until-scene MainMenu 5 \n wait 1"); }
    // The day's stage mission, counted by the service and claimed: what the device pays for it.
    int64_t ClaimTheStagesMission() {
        EXPECT_EQ(Player().GetMissionProgress(kClearStages), 3);
        EXPECT_EQ(TextAt(fmt::format("{}/ClaimGroup/ClaimButton/Label", kClearStages)), "Claim");
        const int64_t gems = Player().gems;
        game.Tap(fmt::format("@{}/ClaimGroup/ClaimButton", kClearStages));
        game.Wait(0.2);
        EXPECT_TRUE(Player().IsMissionClaimed(kClearStages));
        return Player().gems - gems;
    }
    // A free tier of the pass claimed on its screen: the gold and the iron ore that the device pays for it.
    using Paid = std::pair<int64_t, int>;
    Paid ClaimTheFreeTier(int tier) {
        const int64_t gold = Player().gold;
        const int ore = Player().GetItemCount("UpgradeIronOre");
        TapAndWait(fmt::format("@Free_{}", tier));
        EXPECT_TRUE(Player().IsFreeTierClaimed(tier));
        return {Player().gold - gold, Player().GetItemCount("UpgradeIronOre") - ore};
    }
    // The next sitting's start: the claims of the last are settled with the service.
    void UntilTheClaimsAreSettled() {
        for (int i = 0; i < 200 && OptimisticClaimCoordinator::HasPendingClaims(); ++i) game.Wait(0.1);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
    }
    // What the device holds at the end of a sitting, kept for the test to weigh against the service's store.
    struct Purse {
        int64_t gold = 0, gems = 0;
        int ore = 0;
    };
    void ShowThePurse() const {
        std::ofstream(DataPath() + "/purse", std::ios::trunc)
            << Player().gold << ' ' << Player().gems << ' ' << Player().GetItemCount("UpgradeIronOre") << '\n';
    }
    Purse ShownPurse() const {
        Purse purse;
        std::ifstream(DataPath() + "/purse") >> purse.gold >> purse.gems >> purse.ore;
        return purse;
    }
    // A new day's missions: the stage mission neither counted nor claimed.
    void ExpectTheMissionsTurnedOver() {
        EXPECT_EQ(Player().GetMissionProgress(kClearStages), 0);
        EXPECT_FALSE(Player().IsMissionClaimed(kClearStages));
        EXPECT_NE(TextAt(fmt::format("{}/ClaimGroup/ClaimButton/Label", kClearStages)), "Claim");
    }
};

TEST_F(OnlineWeek, TheDaysMissionsAndPassTiersArePaidOnceThroughAKillMidWeek) {
    PrepareTheWeek();

    // The first day: three stages won pay the day's mission and lift the pass past its first tier.
    NextDay();
    Sitting(
        [&] {
            WinStages({"@Stage_4", "@Stage_5", "@Stage_6"});
            IntoTheMissions();
            Shot("online_week_missions");
            EXPECT_EQ(ClaimTheStagesMission(), 10);
            game.Wait(1);
            BackToTheMenu();
            IntoThePass();
            EXPECT_GE(Player().battlePassXp, 100);
            EXPECT_EQ(ClaimTheFreeTier(1), Paid(1'000, 0));
            EXPECT_TRUE(Sees("Claimed: 1,000 Gold"));
        },
        Ending::Quit);

    // The fourth day: the missions have turned over; won again and claimed, the sitting is killed at once.
    for (int day = 2; day <= 4; ++day) NextDay();
    Sitting(
        [&] {
            IntoTheMissions();
            ExpectTheMissionsTurnedOver();
            Shot("online_week_missions_turned_over");
            BackToTheMenu();
            WinStages({"@Stage_7", "@Stage_8", "@Stage_9"});
            IntoTheMissions();
            EXPECT_EQ(ClaimTheStagesMission(), 10);
        },
        Ending::Kill);
    // The same day: the claim cut short is kept, settled once, and not offered again until the day's reset, which
    // the sitting lasts past.
    Sitting(
        [&] {
            UntilTheClaimsAreSettled();
            EXPECT_EQ(Player().gems, 10 + 10);
            IntoTheMissions();
            EXPECT_TRUE(Player().IsMissionClaimed(kClearStages));
            EXPECT_NE(TextAt(fmt::format("{}/ClaimGroup/ClaimButton/Label", kClearStages)), "Claim");
            // Late in the evening, the screen opened again waits out the reset and shows the new day's missions.
            BackToTheMenu();
            const DateTime now = Clock::UtcNow();
            Clock::Advance(now.Date().AddDays(1) - now - TimeSpan::FromSeconds(30));
            game.Wait(2);
            IntoTheMissions();
            EXPECT_TRUE(Player().IsMissionClaimed(kClearStages));
            EXPECT_TRUE(Sees("Resets In : 0h 00m"));
            game.UntilText("Resets In : 23h", 60);
            game.Wait(1);
            Shot("online_week_missions_at_the_reset");
            ExpectTheMissionsTurnedOver();
        },
        Ending::Quit);

    // The seventh day: the missions have turned over again, and the pass's second tier is claimed.
    for (int day = 6; day <= 7; ++day) NextDay();
    Sitting(
        [&] {
            IntoTheMissions();
            ExpectTheMissionsTurnedOver();
            BackToTheMenu();
            IntoThePass();
            EXPECT_TRUE(Player().IsFreeTierClaimed(1));
            EXPECT_EQ(ClaimTheFreeTier(2), Paid(0, 10));
            EXPECT_TRUE(Sees("Claimed: 10 Iron Ore"));
            Shot("online_week_pass");
            // Claimed again, neither tier pays more.
            for (int tier : {1, 2}) EXPECT_EQ(ClaimTheFreeTier(tier), Paid(0, 0));
            UntilTheClaimsAreSettled();
            EXPECT_EQ(Player().gems, 10 + 10);
            ShowThePurse();
        },
        Ending::Quit);

    service.Kill();
    const PlayerProfile kept = StoredProfile();
    const Purse shown = ShownPurse();
    EXPECT_EQ(kept.gems, 10 + 10);
    EXPECT_EQ(std::tuple(kept.gold, kept.gems, kept.GetItemCount("UpgradeIronOre")),
              std::tuple(shown.gold, shown.gems, shown.ore));
    EXPECT_TRUE(kept.IsFreeTierClaimed(1));
    EXPECT_TRUE(kept.IsFreeTierClaimed(2));
    EXPECT_FALSE(kept.IsFreeTierClaimed(3));
    EXPECT_FALSE(kept.IsMissionClaimed(kClearStages));
}

}  // namespace
}  // namespace qv
