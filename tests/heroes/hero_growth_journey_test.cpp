/*
 * Runs a hero's growth from shards to talent in one launch, kills the game and checks in a second
 * launch that everything was already saved.
 */
#include "support/game_test.h"

namespace qv {
namespace {

using HeroGrowthJourney = test::GameTest;

TEST_F(HeroGrowthJourney, AnUnlockLevelsAStarATalentAndTheSortSurviveAKill) {
    Launch(
        [&] {
            Boot();
            // The player's level 9 stops the max level-up at 9, the 25 shards are used up by the
            // unlock and the star, and the single token buys one rank.
            game.Run(R"(wait 3
                set tutorialComplete true
                set tutorialStep 100
                set clearedStages ["1-1"]
                set playerLevel 9
                set gold 90000
                set heroShards [{"heroId": "Seraphine", "count": 25}]
                set inventory [{"itemTypeName": "FactionTokenDawnSeed", "count": 1}]
                load HeroCollection
                until-text "HERO UNLOCKED!" 10
                wait 0.5
                tap @HeroUnlockPopup/Panel/Close
                tap @Sort_RARITY
                wait 0.1
                tap Seraphine
                tap @LevelUpMaxButton
                tap "STAR UP"
                tap @TALENTSTab
                wait 0.1
                tap @TalentNode_defense|0/UpgradeTalent
                wait 0.1)");
        },
        Ending::Kill);
    Launch([&] {
        Boot();
        game.Run("wait 3 \n load HeroCollection \n wait 1");
        // RARITY shows the kept sort, player level 10 the hero's level 9, and 0 / 25 the shards
        // spent.
        for (const char* text : {"RARITY ▼", "EPIC", "NEEDS PLAYER LV 10", "0 / 25 shards"}) EXPECT_TRUE(Sees(text));
        game.Run("tap @TALENTSTab \n until-text \"RANK 1/5\" 1");
    });
}

}  // namespace
}  // namespace qv
