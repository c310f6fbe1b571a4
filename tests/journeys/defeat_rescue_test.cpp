// A squad too weak for its stage loses, and the defeat panel's remedies lead where they say and back to the stage.
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"

namespace qv {
namespace {

constexpr int kStageEnergy = 6;

class DefeatJourney : public LaterJourney {
protected:
    // Three stars on the first four stages of chapter 5, and a squad at its very first level.
    void PrepareAWeakSquad(long long gold = 0, int ironOre = 0, int energy = kEnergy) {
        Prepare(44, [gold, ironOre, energy](PlayerProfile& player) {
            for (OwnedHeroData& hero : player.ownedHeroes) {
                hero.level = 1;
                hero.stars = 1;
            }
            for (OwnedGearData& piece : player.ownedGear) piece.level = 1;
            player.gold = gold;
            if (ironOre > 0) player.AddItem("UpgradeIronOre", ironOre);
            player.energy = energy;
        });
    }

    void LoseStageFive(const Squad& squad) {
        EnterMode("Campaign");
        TapAndWait("@Stage_5");
        Fight(squad);
        EXPECT_TRUE(Sees("DEFEAT"));
    }

    // The battle's speed and its auto play stay as the first fight left them.
    void FightAgain() { game.Run("until-text CONTINUE 300 \n wait 2"); }
};

TEST_F(DefeatJourney, AShortSquadFillsItsSlotsAndASweepAndARetryLeadBackIntoTheStage) {
    PrepareAWeakSquad();
    FromTheMenu([&] {
        LoseStageFive({"Diza"});
        EXPECT_TRUE(Sees("You fought with 1 of your 3 heroes."));
        game.Run("tap \"EDIT SQUAD\" \n until-scene HeroSelect 5 \n wait 1");
        for (const char* target : {"@SquadSlot1", "@Card_Dedadev", "@SquadSlot2", "@Card_Cassian"}) TapAndWait(target);
        game.Tap("@BattleButton");
        FightAgain();
        Shot("defeat_sweep_offer");
        EXPECT_TRUE(Sees("Sweep 5-4 for Gold & XP"));
        EXPECT_TRUE(Sees("Instant rewards  -  then retry this stage"));

        TapAndWait("SWEEP NOW");
        EXPECT_TRUE(Sees("Chapter 5 · Stage 5-4"));
        game.Run("tap SIMULATE \n until-text \"BATTLE WON\" 10 \n wait 1");
        Shot("defeat_sweep_result");
        game.Run("back \n wait 1");
        EXPECT_TRUE(Sees("DEFEAT"));

        game.Run("tap RETRY \n until-text \"YOUR TURN\" 20");
        FightAgain();
        EXPECT_TRUE(Sees("DEFEAT"));
        game.Run("tap CONTINUE \n until-scene StageSelect 5 \n wait 1");
        EXPECT_TRUE(Sees("CHAPTER 5"));
    });
    FromTheMenu([&] {
        EXPECT_EQ(Player().GetStarsForStage("5-5"), 0);
        // Three fights of stage 5-5 and one sweep of 5-4, each at the stage's price.
        EXPECT_EQ(Player().energy, kEnergy - 4 * kStageEnergy);
        // A defeat's gold is not paid out.
        EXPECT_EQ(Player().gold, 1550);
    });
}

TEST_F(DefeatJourney, ARetryWithTooLittleEnergyLeftOffersWaysToPlayOn) {
    PrepareAWeakSquad(0, 0, kStageEnergy);
    FromTheMenu([&] {
        LoseStageFive({"Diza"});
        TapAndWait("RETRY");
        Shot("defeat_retry_without_energy");
        EXPECT_TRUE(Sees("OUT OF ENERGY"));
        game.Run("tap \"NOT NOW\" \n wait 1");
        EXPECT_TRUE(Sees("DEFEAT"));
    });
    FromTheMenu([&] { EXPECT_EQ(Player().energy, 0); });
}

TEST_F(DefeatJourney, AnAffordableUpgradeOpensOnItsHeroAndBackReturnsToTheLostStage) {
    constexpr long long kGold = 20000;
    PrepareAWeakSquad(kGold, 100);
    FromTheMenu([&] {
        LoseStageFive(kWholeSquad);
        Shot("defeat_upgrade_offer");
        EXPECT_TRUE(Sees("UPGRADE NOW"));
        game.Run("tap \"UPGRADE NOW\" \n until-scene HeroCollection 5 \n wait 2");
        Shot("defeat_upgrade_popup");
        TapAndWait("+1 LEVEL");
        Shot("defeat_upgrade_done");
        EXPECT_TRUE(Sees("Upgrade complete. Back returns to 5-5."));
        game.Run("back \n wait 1 \n back \n until-scene StageSelect 5 \n wait 1");
        EXPECT_TRUE(Sees("CHAPTER 5"));
    });
    FromTheMenu([&] {
        int upgraded = 0;
        for (const OwnedGearData& piece : Player().ownedGear) upgraded += piece.level == 2;
        EXPECT_EQ(upgraded, 1);
        EXPECT_EQ(Player().gold, kGold - 200);
        EXPECT_EQ(Player().energy, kEnergy - kStageEnergy);
    });
}

}  // namespace
}  // namespace qv
