// Online, a reward shows at once and is settled with the service afterwards, through an outage of the service and a
// kill of the game.
#include <fstream>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/record.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/sweep_manager.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "platform/prefs.h"
#include "service/store/store.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

class OnlineEconomy : public test::OnlineJourney {
protected:
    using OnlineJourney::OnlineJourney;
    OnlineEconomy() = default;

    static constexpr int64_t kGold = 50'000;
    static constexpr int kOre = 300;

    // A new account on the service, made a player with seven stages of three stars, a purse and ore. Its chest is
    // upgraded once already, so that no lesson stands in the way.
    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            test::Steps::PastTheTutorial(player, 30, 7);
            player.gold = kGold;
            player.AddItem("UpgradeIronOre", kOre);
            for (OwnedGearData& piece : player.ownedGear) piece.level = piece.slot == GearSlot::Chest ? 1 : 0;
        });
    }

    static const OwnedGearData& Helmet(const PlayerProfile& player) {
        for (const OwnedGearData& piece : player.ownedGear) {
            if (piece.slot == GearSlot::Helmet) return piece;
        }
        throw std::runtime_error("no helmet");
    }
    // What the helmet's first two levels cost.
    static GearUpgradeManager::AggregateCost HelmetPrice(const PlayerProfile& player) {
        OwnedGearData helmet = Helmet(player);
        helmet.level = 0;
        return GearUpgradeManager::GetAggregateCost(helmet, 2);
    }
    static int OreLeft(const PlayerProfile& player) {
        int ore = kOre;
        for (const GearUpgradeManager::MaterialRequirement& material : HelmetPrice(player).materials)
            ore -= material.amount;
        return ore;
    }
    static std::string UpgradeJournal() {
        return Prefs::GetString("optimistic_upgrade_intents_v1_" +
                                AnalyticsTracker::HashSensitiveTelemetryId("upgrade-intents:" + Player().playerId));
    }
    void IntoTheFirstStageWithDiza() {
        ToTheMenu();
        EnterTheCampaign();
        TapAndWait("@Stage_1");
        game.Run("tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, {"Diza"});
    }
    // The victory of a result that did not come back at once: RETRY until the answer is in, and then its rewards show.
    void RetryUntilTheVictoryShowsItsRewards(const std::string& shot, int64_t goldBefore) {
        for (int i = 0; i < 10 && Sees("RETRY"); ++i) game.Run("tap RETRY \n wait 3");
        game.UntilText("GOLD", 60);
        Shot(shot);
        EXPECT_TRUE(Sees("XP"));
        EXPECT_FALSE(Sees("Rewards sync automatically"));
        EXPECT_GT(Player().gold, goldBefore);
    }
    void EnterTheCampaign() {
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
        TapAndWait("@ModeTab_Campaign");
        game.Tap("@EnterButton");
        game.UntilScene("StageSelect", 5);
        game.Wait(1);
    }
};

TEST_F(OnlineEconomy, AStarChestClaimedAsTheServiceGoesIsShownThroughAKillAndGrantedOnce) {
    PrepareOnTheService();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            EnterTheCampaign();
            EXPECT_TRUE(Sees("21/30"));
            // The service goes away just before the tap.
            service.Kill();
            game.Run("tap @RewardTile_10 \n wait 5");
            Shot("online_star_chest_outage");
            EXPECT_TRUE(Sees("Connection lost"));
            EXPECT_TRUE(Player().IsChapterStarRewardClaimed(1, 10));
            EXPECT_EQ(Player().gems, 14);
            EXPECT_TRUE(OptimisticClaimCoordinator::HasPendingClaims());
        },
        Ending::Kill);

    // The service's profile does not hold the claim, and the game shows it all the same until the service grants it.
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        EXPECT_TRUE(Sees("14"));
        EXPECT_EQ(Player().gems, 14);
        EnterTheCampaign();
        EXPECT_TRUE(Player().IsChapterStarRewardClaimed(1, 10));
        game.Wait(20);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
        EXPECT_EQ(Player().gems, 14);
        EXPECT_TRUE(Sees("14"));
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_TRUE(kept.IsChapterStarRewardClaimed(1, 10));
    EXPECT_EQ(kept.gems, 14);
}

TEST_F(OnlineEconomy, AnAchievementClaimedAsTheServiceGoesIsGrantedOnceAfterAKill) {
    constexpr const char* kPathfinder = "Mission_Achv_ClearStages50";
    PrepareOnTheService();
    service.Kill();
    ChangeStoredProfile([&](PlayerProfile& player) { player.SetMissionProgress(kPathfinder, 50); });
    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            game.Run("tap Mission \n until-scene Missions 5 \n wait 1");
            TapAndWait("ACHIEVEMENTS");
            EXPECT_TRUE(Sees("Pathfinder"));
            service.Kill();
            game.Run("tap Claim \n wait 5");
            Shot("online_achievement_outage");
            EXPECT_TRUE(Sees("55K"));
            EXPECT_TRUE(Player().IsMissionClaimed(kPathfinder));
        },
        Ending::Kill);

    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        EXPECT_EQ(Player().gold, kGold + 5'000);
        EXPECT_TRUE(Player().IsMissionClaimed(kPathfinder));
        game.Wait(20);
        EXPECT_FALSE(OptimisticUpgradeCoordinator::HasPending());
        EXPECT_EQ(Player().gold, kGold + 5'000);
        EXPECT_TRUE(Sees("55K"));
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.gold, kGold + 5'000);
    EXPECT_TRUE(kept.IsMissionClaimed(kPathfinder));
}

TEST_F(OnlineEconomy, TwoGearTapsAsTheServiceGoesAreOneUpgradeGrantedOnceAfterAKill) {
    PrepareOnTheService();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1");
            TapAndWait("GEAR");
            TapAndWait("@GearTabSlot_Helmet");
            service.Kill();
            // Two taps a tenth of a second apart are one request for two levels.
            game.Run("tap \"+1 LEVEL\" \n wait 0.1 \n tap \"+1 LEVEL\" \n wait 5");
            Shot("online_gear_upgrade_outage");
            EXPECT_TRUE(Sees("LV.2"));
            EXPECT_EQ(Helmet(Player()).level, 2);
            EXPECT_EQ(Player().gold, kGold - HelmetPrice(Player()).goldCost);
            const std::string journal = UpgradeJournal();
            EXPECT_EQ(journal.find("requestId"), journal.rfind("requestId")) << journal;
            EXPECT_NE(journal.find(R"("targetLevel":2)"), std::string::npos) << journal;
        },
        Ending::Kill);

    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        EXPECT_EQ(Helmet(Player()).level, 2);
        game.Wait(20);
        EXPECT_FALSE(OptimisticUpgradeCoordinator::HasPending());
        EXPECT_EQ(Helmet(Player()).level, 2);
        EXPECT_EQ(Player().gold, kGold - HelmetPrice(Player()).goldCost);
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(Helmet(kept).level, 2);
    EXPECT_EQ(kept.gold, kGold - HelmetPrice(kept).goldCost);
    EXPECT_EQ(kept.GetItemCount("UpgradeIronOre"), OreLeft(kept));
}

// A talent's rank bought as the service goes is sent again once it is back. Meanwhile the token was spent elsewhere, so
// the service refuses it: the player, told that it was being confirmed, is told that it was not made and why, and
// neither the device nor the service has spent anything.
TEST_F(OnlineEconomy, ATalentRefusedWhenTheServiceIsBackSaysItWasNotMade) {
    constexpr const char* kToken = HeroTalentSystem::ElvesTokenKey;
    const auto rank = [](const PlayerProfile& player) {
        return HeroTalentSystem::GetRank(player, "Archer_01", HeroTalentTree::Defense, 0);
    };
    MakeAccountOnTheService([&](PlayerProfile& player) {
        test::Steps::PastTheTutorial(player, 30, 7);
        player.factionCampaignEnabled = true;
        player.AddItem(kToken, 1);
    });
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1 \n tap Diza \n wait 0.5 \n tap @TALENTSTab");
        game.Wait(1);
        service.Kill();
        game.Run("tap @TalentNode_defense|0/UpgradeTalent \n wait 3");
        Shot("online_talent_outage");
        EXPECT_EQ(rank(Player()), 0);
        ChangeStoredProfile([&](PlayerProfile& player) { player.RemoveItem(kToken, 1); });
        const test::ServiceOfThisLaunch back(service);
        for (int i = 0; i < 60 && !Sees("Upgrade undone"); ++i) {
            if (Sees("RETRY")) game.Tap("RETRY");
            game.Wait(1);
        }
        Shot("online_talent_undone");
        EXPECT_TRUE(Sees(fmt::format("Upgrade undone: Diza's {} Rank 1.",
                                     HeroTalentSystem::GetDefinition(HeroTalentTree::Defense, 0)->name)));
        EXPECT_EQ(rank(Player()), 0);
        EXPECT_FALSE(DurablePendingEconomy::HasPending());
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(rank(kept), 0);
    EXPECT_EQ(kept.GetItemCount(kToken), 0);
}

// The call of a shown upgrade is dropped once, before the service saw it or after it answered, and the service answers
// again: the upgrade is sent again and kept, paid once, and nothing says that it was undone.
class OnlineEconomyDroppingACall : public OnlineEconomy,
                                   public testing::WithParamInterface<test::DroppingRelay::Loses> {};

TEST_P(OnlineEconomyDroppingACall, AGearUpgradeWhoseCallIsDroppedOnceIsKept) {
    PrepareOnTheService();
    test::DroppingRelay relay(service.Port());
    PlayOnlineThrough(relay);
    relay.DropNext("RequestTrustedUpgrade", GetParam());
    Launch([&] {
        ToTheMenu();
        game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1");
        TapAndWait("GEAR");
        TapAndWait("@GearTabSlot_Helmet");
        game.Run("tap \"+1 LEVEL\" \n wait 1");
        EXPECT_TRUE(Sees("LV.1"));
        for (int i = 0; i < 60 && (i < 5 || OptimisticUpgradeCoordinator::HasPending() || Sees("RETRY")); ++i) {
            if (Sees("RETRY")) game.Tap("RETRY");
            game.Wait(1);
        }
        EXPECT_FALSE(OptimisticUpgradeCoordinator::HasPending());
        EXPECT_FALSE(Sees("Upgrade undone"));
        Shot("online_gear_upgrade_dropped_once");
        EXPECT_EQ(Helmet(Player()).level, 1);
    });
    EXPECT_EQ(relay.Dropped(), 1);
    // A lost answer is found by the recovery of what the service did; a lost call is sent again.
    if (GetParam() == test::DroppingRelay::Loses::TheCall) EXPECT_EQ(relay.Answered("RequestTrustedUpgrade"), 1);
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    OwnedGearData helmet = Helmet(kept);
    EXPECT_EQ(helmet.level, 1);
    helmet.level = 0;
    EXPECT_EQ(kept.gold, kGold - GearUpgradeManager::GetAggregateCost(helmet, 1).goldCost);
}

INSTANTIATE_TEST_SUITE_P(, OnlineEconomyDroppingACall, test::DroppingRelay::EitherLoss(),
                         test::DroppingRelay::LossName);

TEST_F(OnlineEconomy, AHeroLevelBoughtAsTheServiceGoesIsShownThroughAKillAndPaidOnce) {
    PrepareOnTheService();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1");
            EXPECT_TRUE(Sees("LEVEL UP\n100 GOLD"));
            service.Kill();
            game.Run("tap \"LEVEL UP\" \n wait 5");
            Shot("online_hero_level_outage");
            EXPECT_EQ(Player().ownedHeroes.at(0).level, 2);
            EXPECT_EQ(Player().gold, kGold - 100);
        },
        Ending::Kill);

    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        EXPECT_EQ(Player().ownedHeroes.at(0).level, 2);
        game.Wait(20);
        EXPECT_FALSE(OptimisticUpgradeCoordinator::HasPending());
        EXPECT_EQ(Player().ownedHeroes.at(0).level, 2);
        EXPECT_EQ(Player().gold, kGold - 100);
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.ownedHeroes.at(0).level, 2);
    EXPECT_EQ(kept.gold, kGold - 100);
}

// A battle's result is judged on the service's clock, which follows the game's here.
class OnlineEconomyOnGameTime : public OnlineEconomy {
protected:
    OnlineEconomyOnGameTime() : OnlineEconomy(KeepingGameTime{}) {}
};

// The squad fights as the game shows it: a hero's level bought to the most the purse allows and a helmet upgraded just
// before a battle are confirmed before the service freezes the battle, whose victory is then paid as the game won it.
TEST_F(OnlineEconomyOnGameTime, UpgradesBoughtRightBeforeABattleAreFoughtWithAndTheVictoryIsPaid) {
    PrepareOnTheService();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1");
        // Four pieces of gear, sent four seconds apart, and then the hero's level, which is still queued when the
        // battle starts.
        TapAndWait("GEAR", 0.5);
        for (const char* slot : {"Helmet", "Chest", "Gloves", "Boots"}) {
            TapAndWait(std::string("@GearTabSlot_") + slot, 0.5);
            TapAndWait("+1 LEVEL", 0.3);
            TapAndWait("CLOSE", 0.3);
        }
        TapAndWait("STATS", 0.5);
        TapAndWait("MAX UP", 0.3);
        EXPECT_TRUE(OptimisticUpgradeCoordinator::HasPending());
        Shot("online_upgrades_in_flight");
        game.Run("tap @Button_Home \n until-scene MainMenu 5 \n wait 1");
        EnterTheCampaign();
        TapAndWait("@Stage_8");
        game.Run("tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, {"Diza"});
        game.Run("until-text CONTINUE 300 \n wait 10");
        Shot("online_upgraded_squad_victory");
        EXPECT_TRUE(Sees("VICTORY!"));
        EXPECT_FALSE(Sees("could not be verified"));
        EXPECT_FALSE(OptimisticUpgradeCoordinator::HasPending());
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.ownedHeroes.at(0).level, kept.playerLevel) << "as far as the player's level allows";
    for (const GearSlot slot : {GearSlot::Helmet, GearSlot::Chest, GearSlot::Gloves, GearSlot::Boots}) {
        const auto piece = std::ranges::find(kept.ownedGear, slot, &OwnedGearData::slot);
        ASSERT_NE(piece, kept.ownedGear.end());
        EXPECT_EQ(piece->level, slot == GearSlot::Chest ? 2 : 1);
    }
    EXPECT_GT(kept.GetStarsForStage("1-8"), 0) << "the victory was not paid";
}

// The service falls during a fight and comes back: the victory first says that its rewards will sync, and once the
// reconnect has fetched the answer, shows the gold and the experience that were paid.
TEST_F(OnlineEconomyOnGameTime, AVictoryWonWhileTheServiceIsDownShowsItsRewardsOnceItIsBack) {
    PrepareOnTheService();
    PlayOnline();
    Launch([&] {
        IntoTheFirstStageWithDiza();
        const int64_t goldBefore = Player().gold;
        service.Kill();
        test::ExpectError("SubmitBattleResult failed");
        game.Run("until-text CONTINUE 300 \n wait 3");
        EXPECT_TRUE(Sees("Rewards sync automatically"));
        EXPECT_FALSE(Sees("GOLD"));
        const test::ServiceOfThisLaunch back(service);
        RetryUntilTheVictoryShowsItsRewards("online_victory_after_outage", goldBefore);
    });
    service.Kill();
    EXPECT_GT(StoredProfile().gold, kGold);
}

// The battle result's answer is dropped after the service paid it, and the client's own second attempt is dropped too,
// so the victory says that its rewards will sync. The reconnect, which came while the second attempt was on its way,
// then fetches the answer: the victory shows its gold and experience, and is paid once.
TEST_F(OnlineEconomyOnGameTime, AVictoryWhoseResultAndItsSecondAttemptAreDroppedShowsItsRewardsFromTheReconnect) {
    PrepareOnTheService();
    test::DroppingRelay relay(service.Port());
    PlayOnlineThrough(relay);
    relay.DropNext("SubmitBattleResult", test::DroppingRelay::Loses::TheAnswer);
    relay.DropNext("SubmitBattleResult", test::DroppingRelay::Loses::TheCall);
    Launch([&] {
        IntoTheFirstStageWithDiza();
        const int64_t goldBefore = Player().gold;
        test::ExpectError("SubmitBattleResult failed");
        game.Run("until-text CONTINUE 300 \n wait 3");
        RetryUntilTheVictoryShowsItsRewards("online_victory_dropped_twice", goldBefore);
    });
    EXPECT_EQ(relay.Dropped(), 2);
    EXPECT_EQ(relay.Answered("SubmitBattleResult"), 1);
    service.Kill();
    EXPECT_GT(StoredProfile().gold, kGold);
}

TEST_F(OnlineEconomy, ASweepSentAsTheServiceGoesIsReplayedOnceAfterAKill) {
    constexpr int kEnergy = 30;
    PrepareOnTheService();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            EnterTheCampaign();
            for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2"}) TapAndWait(target);
            service.Kill();
            TapAndWait("@Confirm", 5);
            Shot("online_sweep_outage");
            EXPECT_TRUE(Sees("RETRY"));
            // Nothing is paid before the service says so; the journal keeps the request.
            EXPECT_EQ(Player().energy, kEnergy);
            EXPECT_EQ(DurablePendingEconomy::GetPending("sweep", "run")->itemId, "1-1");
        },
        Ending::Kill);

    // The boot's recovery sends the journalled request again, and the service's answer is applied.
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Wait(5);
        EXPECT_FALSE(DurablePendingEconomy::HasPending());
        EXPECT_EQ(Player().energy, kEnergy - SweepManager::EnergyCost(2, 1));
        EXPECT_GT(Player().gold, kGold);
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.energy, kEnergy - SweepManager::EnergyCost(2, 1));
    EXPECT_GT(kept.gold, kGold);
}

}  // namespace
}  // namespace qv
