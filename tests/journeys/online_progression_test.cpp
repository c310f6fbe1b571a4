// Online, the battle pass and the login tracks as the service that the test starts has them: a tier of either track
// claimed as the service goes is shown through a kill and granted once; a new account's login rewards wait for its
// first day.
#include <fstream>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "journeys/journey_steps.h"
#include "journeys/login_rewards.h"
#include "journeys/online_journey.h"
#include "offers/offer_purchase_events.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/comeback_reward_banner.h"
#include "progression/comeback_reward_manager.h"
#include "service/store/store.h"
#include "support/scripted_store.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

class OnlineProgression : public test::OnlineJourney {
protected:
    using OnlineJourney::OnlineJourney;

    static constexpr int64_t kGold = 20'000;

    // A new account on the service, made a player past the first chapter's start, with pass experience for two tiers.
    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            test::Steps::PastTheTutorial(player, 30, 7);
            player.gold = kGold;
            player.battlePassSeasonId = "season_1";
            player.battlePassXp = 250;
        });
    }
    // The service saw the player last long ago, and the drop it armed then has arrived.
    void ArmTheSupplyDrop() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->BeginForPlayer(PlayerId());
        transaction->SaveRow(
            "comeback_drops",
            {PlayerId(), R"({"lastSeenUtc": "2026-01-01T00:00:00Z", "readyUtc": "2026-01-03T00:00:00Z"})"});
        transaction->Commit();
    }
    void IntoThePass() { game.Run("tap \"BATTLE PASS\" \n until-scene BattlePass 5 \n wait 2"); }
};

TEST_F(OnlineProgression, ATierClaimedAsTheServiceGoesIsShownThroughAKillAndGrantedOnce) {
    PrepareOnTheService();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            IntoThePass();
            // The pass as the service has it: its season, the player's experience and its daily cap.
            EXPECT_EQ(BattlePassXpTracker::AuthorityStatus(), BattlePassAuthorityStatus::Ready);
            EXPECT_TRUE(Sees("250 / 3,000"));
            EXPECT_TRUE(Sees("Today : 0 / 120 Pass XP"));
            Shot("online_battle_pass");
            service.Kill();
            game.Run("tap @Free_1 \n wait 3");
            EXPECT_TRUE(Sees("Claimed: 1,000 Gold"));
            EXPECT_TRUE(Player().IsFreeTierClaimed(1));
            EXPECT_EQ(Player().gold, kGold + 1'000);
            EXPECT_TRUE(OptimisticClaimCoordinator::HasPendingClaims());
        },
        Ending::Kill);

    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Wait(20);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
        EXPECT_EQ(Player().gold, kGold + 1'000);
        IntoThePass();
        EXPECT_TRUE(Player().IsFreeTierClaimed(1));
        // Claimed again, the tier is refused on the device and nothing more is paid.
        game.Run("tap @Free_1 \n wait 1 \n tap @Free_2 \n wait 5");
        EXPECT_EQ(Player().gold, kGold + 1'000);
        EXPECT_EQ(Player().GetItemCount("UpgradeIronOre"), 10);
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.gold, kGold + 1'000);
    EXPECT_TRUE(kept.IsFreeTierClaimed(1));
    EXPECT_TRUE(kept.IsFreeTierClaimed(2));
    EXPECT_EQ(kept.GetItemCount("UpgradeIronOre"), 10);
}

TEST_F(OnlineProgression, ThePremiumPassIsNotSoldOnlineAndTheStoreIsNeverAsked) {
    PrepareOnTheService();
    PlayOnline();
    Launch([&] {
        const auto store = test::ScriptedStore::Install();
        store->Complete();
        ToTheMenu();
        IntoThePass();
        game.Run(
            "tap @BuyPremium \n until-text \"PREMIUM BATTLE PASS\" 2 \n wait 0.5 \n tap @PurchaseButton \n wait 0.5");
        EXPECT_TRUE(Sees(OfferPurchaseEvents::kOnlineUnavailable));
        Shot("online_battle_pass_premium_refused");
        EXPECT_TRUE(store->Requests().empty());
        EXPECT_FALSE(Player().battlePassPremium);
        // The offer is ready to be tried again, not left working.
        EXPECT_TRUE(Sees("UNLOCK PREMIUM"));
        EXPECT_FALSE(game.Sees("PROCESSING..."));
    });
    service.Kill();
    EXPECT_FALSE(StoredProfile().battlePassPremium);
}

TEST_F(OnlineProgression, AnOwnedPremiumTierClaimedRightBeforeAKillIsPaidOnce) {
    PrepareOnTheService();
    service.Kill();
    // The premium pass was bought where the store takes money; the service's profile has it.
    ChangeStoredProfile([](PlayerProfile& player) { player.battlePassPremium = true; });
    const int64_t gems = StoredProfile().gems;
    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            IntoThePass();
            EXPECT_TRUE(Player().battlePassPremium);
            EXPECT_FALSE(game.Sees("UNLOCK PREMIUM"));
            Shot("online_battle_pass_premium");
            game.Tap("@Premium_1");
            game.Wait(0.2);
            EXPECT_TRUE(Sees("Claimed: 50 Gems"));
            EXPECT_EQ(Player().gems, gems + 50);
        },
        Ending::Kill);

    // Whether the claim reached the service before the kill or not, what was shown is kept and paid once.
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Wait(5);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
        IntoThePass();
        EXPECT_TRUE(Player().IsPremiumTierClaimed(1));
        EXPECT_EQ(Player().gems, gems + 50);
        // Claimed again, the tier pays nothing more.
        game.Run("tap @Premium_1 \n wait 3");
        EXPECT_EQ(Player().gems, gems + 50);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_TRUE(kept.battlePassPremium);
    EXPECT_TRUE(kept.IsPremiumTierClaimed(1));
    EXPECT_EQ(kept.gems, gems + 50);
    EXPECT_FALSE(kept.IsFreeTierClaimed(1));
}

TEST_F(OnlineProgression, AComebackDropArmedByTheServiceIsCollectedOnceThroughAKill) {
    PrepareOnTheService();
    service.Kill();
    ArmTheSupplyDrop();
    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            // The first ready chip of a run opens the claim popup by itself.
            game.UntilText("SUPPLY DROP READY!", 5);
            Shot("online_comeback_popup");
            game.Run("tap COLLECT \n until-text \"Supply drop: 1,500 Gold, 30 Gems, 10 Iron Ore\" 10");
            EXPECT_EQ(Player().gold, kGold + 1'500);
            EXPECT_TRUE(ComebackRewardManager::IsClaimed());
        },
        Ending::Kill);
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Wait(2);
        EXPECT_FALSE(game.Sees("SUPPLY DROP READY!"));
        EXPECT_FALSE(ComebackRewardBanner::IsBannerVisible());
        EXPECT_TRUE(ComebackRewardManager::IsClaimed());
        EXPECT_EQ(Player().gold, kGold + 1'500);
    });
    service.Kill();
    EXPECT_EQ(StoredProfile().gold, kGold + 1'500);
}

TEST_F(OnlineProgression, ANewAccountsLoginRewardsWaitForItsFirstDay) {
    PrepareOnTheService();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
        game.Run("tap Reward \n until-text \"Daily login rewards unlock after your first 24 hours.\" 5");
    });
}

// Days that pass on the service's clock as on the game's.
class OnlineLoginDays : public OnlineProgression {
protected:
    OnlineLoginDays() : OnlineProgression(KeepingGameTime{}) {}

    void NextDay() { Clock::Advance(TimeSpan::FromDays(1)); }
    // A player of level 30 has met the modes, whose lessons would otherwise stand over the login popups.
    void ToTheMenu() {
        Boot();
        test::Steps::MeetTheModesLessons();
        game.UntilScene("MainMenu");
        game.Wait(2);
    }
    void ClaimTheTrack(const std::string& title) { test::LoginRewards::ClaimTheTrack(game, title); }
    void ClaimBothTracks() {
        test::LoginRewards::ClaimBothTracks(game);
        game.Wait(3);
    }
    struct Paid {
        int64_t gold, gems;
        int ore, steel, day7, day30;
    };
    // A veteran who has settled the one-time offers, which would otherwise present themselves on the menu; what the
    // service holds before the days are claimed.
    Paid PrepareTheVeteran() {
        PrepareOnTheService();
        service.Kill();
        ChangeStoredProfile([](PlayerProfile& player) {
            player.welcomeOfferPurchased = player.ruvavirAscensionOfferPurchased = true;
            player.rouletteFreeSpinUsed = player.shopTutorialChestClaimed = true;
        });
        const Paid start = StoredPaid();
        service.Restart();
        return start;
    }
    Paid StoredPaid() {
        const PlayerProfile player = StoredProfile();
        return {player.gold,
                player.gems,
                player.GetItemCount("UpgradeIronOre"),
                player.GetItemCount("UpgradeSteelIngot"),
                player.daily7DayLastClaimedDay,
                player.daily30DayLastClaimedDay};
    }
};

TEST_F(OnlineLoginDays, EachDayOnTheServicesClockPaysItsTracksOnceThroughAKill) {
    const Paid start = PrepareTheVeteran();

    // The second day: the 7-day track's claim is cut short by a kill. The account's first sitting on this device
    // waits for its first battle before the rewards come by themselves, so the player asks for them.
    NextDay();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            game.Tap("Daily Bonus");
            game.UntilText("7-Day Login Rewards", 5);
            Shot("online_login_day");
            game.Tap("Claim");
            game.Wait(0.05);
        },
        Ending::Kill);
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        // Whether the claim reached the service before the kill or not, it is finished once here: the day's
        // popups come by themselves with what is left to claim, or when asked.
        game.Wait(2);
        if (!game.Sees("Login Rewards")) game.Tap("Daily Bonus");
        game.UntilText("Login Rewards", 5);
        if (game.Sees("7-Day Login Rewards")) {
            if (TextAt("DailyReward7DayPopup/Panel/ClaimButton") == "Claim")
                TapAndWait("Claim");
            else
                TapAndWait("@DailyReward7DayPopup/Panel/Close");
        }
        ClaimTheTrack("Monthly Login Rewards");
        game.Wait(5);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
    });
    service.Kill();
    Paid paid = StoredPaid();
    EXPECT_EQ(paid.gold, start.gold + 1'000 + 1'500);
    EXPECT_EQ(std::pair(paid.day7, paid.day30), std::pair(1, 1));
    service.Restart();

    // The rest of the week, each day claimed in full, the fifth's sitting ended by a kill.
    for (int day = 2; day <= 7; ++day) {
        NextDay();
        PlayOnline();
        Launch(
            [&] {
                ToTheMenu();
                ClaimBothTracks();
            },
            day == 5 ? Ending::Kill : Ending::Quit);
    }
    // And the same day once more pays nothing.
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Wait(3);
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
        EXPECT_FALSE(game.Sees("Monthly Login Rewards"));
    });
    service.Kill();
    paid = StoredPaid();
    // The 7-day track's week: 1,000 gold, 10 gems, 15 iron ore, energy, 5 steel ingots, 3,000 gold and 50 gems; the
    // 30-day track's first week: 1,500 gold, 10 iron ore, 15 gems, energy, tomes, 4 steel ingots and 60 gems.
    EXPECT_EQ(paid.gold, start.gold + 1'000 + 3'000 + 1'500);
    EXPECT_EQ(paid.gems, start.gems + 10 + 50 + 15 + 60);
    EXPECT_EQ(paid.ore, start.ore + 15 + 10);
    EXPECT_EQ(paid.steel, start.steel + 5 + 4);
    EXPECT_EQ(std::pair(paid.day7, paid.day30), std::pair(7, 7));
}

// Asked for by the Daily Bonus shortcut on the account's first sitting, the day's popups open once, not again beneath
// by themselves, and the 30-day popup waits for the state that the 7-day claim refreshed, so that its Claim button is
// live and pays.
TEST_F(OnlineLoginDays, TheDailyBonusPaysBothTracksOnTheAccountsFirstSitting) {
    const Paid start = PrepareTheVeteran();
    NextDay();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Tap("Daily Bonus");
        test::LoginRewards::ClaimBothTracks(game);
        game.Wait(1);
        EXPECT_FALSE(game.Sees("Monthly Login Rewards"));
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
        EXPECT_EQ(Player().gold, start.gold + 1'000 + 1'500);
        for (int i = 0; i < 100 && OptimisticClaimCoordinator::HasPendingClaims(); ++i) game.Wait(0.1);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
    });
    service.Kill();
    const Paid paid = StoredPaid();
    EXPECT_EQ(paid.gold, start.gold + 1'000 + 1'500);
    EXPECT_EQ(std::pair(paid.day7, paid.day30), std::pair(1, 1));
}

}  // namespace
}  // namespace qv
