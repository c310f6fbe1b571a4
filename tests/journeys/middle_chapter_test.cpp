// Chapter 5, midway through the story: a stage, the chapter's boss and its star chest, from a prepared save.
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"

namespace qv {
namespace {

using MiddleChapterJourney = LaterJourney;

TEST_F(MiddleChapterJourney, AStageAndTheBossFillTheChaptersStarsAndItsChestsPay) {
    // Three stars on the story up to 5-4, and on 5-6 to 5-9 too, so that only 5-5 and the boss are left.
    Prepare(44, [](PlayerProfile& player) {
        for (int stage = 6; stage < 10; ++stage) player.ApplyVerifiedStageProgress(fmt::format("5-{}", stage), 3);
    });
    FromTheMenu([&] {
        EnterMode("Campaign");
        TapAndWait("@Stage_5");
        EXPECT_TRUE(Sees("STAGE 5-5"));
        Win();
        EXPECT_TRUE(Sees("+1,750"));
        ReturnToTheMap();
        EXPECT_TRUE(Sees("27/30"));

        TapAndWait("@Stage_10");
        EXPECT_TRUE(Sees("STAGE 5-10"));
        Win({});
        game.Wait(3);
        Shot("chapter5_boss_victory");
        EXPECT_TRUE(Sees("+5,500"));
        ReturnToTheMap();
        EXPECT_TRUE(Sees("CHAPTER 6"));
        ReadTheLesson();
        EXPECT_TRUE(Sees("30/30"));

        // The track waits for the energy to reach the bar.
        game.Run("tap @RewardTile_5 \n wait 2");
        EXPECT_TRUE(Sees("26/30"));
        game.Run("tap @RewardTile_30 \n until-text \"TAP TO CONTINUE\" 10 \n wait 1");
        Shot("chapter5_star_chest");
        for (const char* reward : {"3,450", "Gold", "60", "Gems", "Garrik Shards"}) EXPECT_TRUE(Sees(reward));
        TapAndWait("TAP TO CONTINUE");
    });
    FromTheMenu([&] {
        EXPECT_EQ(Player().GetStarsForStage("5-5"), 3);
        EXPECT_EQ(Player().GetStarsForStage("5-10"), 3);
        EXPECT_TRUE(Player().IsChapterStarRewardClaimed(5, 5));
        EXPECT_FALSE(Player().IsChapterStarRewardClaimed(5, 10));
        EXPECT_TRUE(Player().IsChapterStarRewardClaimed(5, 30));
        // Two fights at the stage's price, and the first chest's energy.
        EXPECT_EQ(Player().energy, kEnergy - 2 * 6 + 8);
        EXPECT_EQ(Player().gold, 1750 + 5500 + 3450);
        EXPECT_EQ(Player().gems, 60);
        EXPECT_EQ(Player().GetShardCount("Garrik"), 9);
    });
}

}  // namespace
}  // namespace qv
