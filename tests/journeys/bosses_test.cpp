// The last stage of a weekly dungeon and of a faction's campaign: a boss, won from a prepared save.
#include "campaign/dungeon_progress_store.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"

namespace qv {
namespace {

using FactionCampaignProgression::CoreElvesChapter;

class BossJourney : public LaterJourney {
protected:
    // Three stars on the first nine stages of a chapter; a dungeon's count for this week only.
    static void ClearTheFirstNine(PlayerProfile& player, int chapter) {
        for (int stage = 1; stage < 10; ++stage) {
            player.ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
        }
    }
};

TEST_F(BossJourney, TheCryptsBossFillsTheWeeksStarsAndItsLastChest) {
    constexpr int kCrypt = 10;
    // Short of the story stage that opens the second dungeon, so that the Crypt is the one on show.
    Prepare(80, [](PlayerProfile& player) {
        ClearTheFirstNine(player, kCrypt);
        DungeonProgressStore::SaveFromProfile(player);
    });
    FromTheMenu([&] {
        EnterMode("Dungeons");
        game.Wait(2);
        ReadTheLesson();
        EXPECT_TRUE(Sees("27/30"));
        TapAndWait("@Stage_10");
        Win();
        game.Wait(3);
        Shot("crypt_boss_victory");
        EXPECT_TRUE(Sees("+1,770"));
        EXPECT_TRUE(Sees("ARTIFACT"));
        ReturnToTheMap();
        EXPECT_TRUE(Sees("30/30"));

        // Its fifteen shards are the last that Vazada wanted.
        game.Run("tap @RewardTile_30 \n until-text \"HERO UNLOCKED!\" 10 \n wait 1");
        Shot("crypt_weekly_chest");
    });
    FromTheMenu([&] {
        EXPECT_EQ(Player().GetStarsForStage("10-10"), 3);
        EXPECT_TRUE(Player().IsChapterStarRewardClaimed(kCrypt, 30));
        EXPECT_FALSE(Player().IsChapterStarRewardClaimed(kCrypt, 20));
        EXPECT_TRUE(Player().OwnsHero("Vazada"));
        // The Crypt's boss drops two or three.
        EXPECT_GE(Player().GetItemCount("UpgradeStardust"), 2);
        EXPECT_LE(Player().GetItemCount("UpgradeStardust"), 3);
        EXPECT_EQ(Player().gold, 1770);
        EXPECT_EQ(Player().energy, kEnergy);
    });
}

TEST_F(BossJourney, AFactionsBossSpendsOneWarOrderForItsTokensAndOpensTheAscendantArea) {
    Prepare(40, [](PlayerProfile& player) {
        ClearTheFirstNine(player, CoreElvesChapter);
        Recruit(player, {"Divov", "Seraphine"});
    });
    FromTheMenu([&] {
        EnterMode("Factions", "QV_FactionSelect_Pro");
        game.UntilText("WAR ORDERS, not Campaign Energy", 5);
        game.Wait(1);
        EXPECT_TRUE(Sees("4 / 4"));
        for (const char* target : {"@TutorialFocus", "ELVES", "@TutorialFocus", "@EnterCampaignButton"}) {
            TapAndWait(target);
        }
        game.UntilScene("StageSelect", 5);
        game.Wait(2);
        // The lesson asks for the first stage, cleared or not.
        for (const char* target : {"@Stage_1", "CANCEL", "@Stage_10"}) TapAndWait(target);
        Win({"Diza", "Divov", "Seraphine"});
        game.Wait(3);
        Shot("faction_boss_victory");
        EXPECT_TRUE(Sees("+2 DAWN SEED • NEXT 1/4 WINS"));
        ReturnToTheMap();
        EXPECT_TRUE(Sees("ASCENDANT AREA"));
    });
    FromTheMenu([&] {
        EXPECT_EQ(Player().GetStarsForStage("23-10"), 3);
        EXPECT_TRUE(
            FactionCampaignProgression::IsAreaUnlocked(Player(), FactionCampaignProgression::AscendantElvesChapter));
        EXPECT_EQ(Player().factionOrders, 3);
        EXPECT_EQ(Player().GetItemCount("FactionTokenDawnSeed"), 2);
        EXPECT_EQ(Player().gold, 9900);
        EXPECT_EQ(Player().energy, kEnergy);
    });
}

}  // namespace
}  // namespace qv
