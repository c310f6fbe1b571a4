// What lies beyond the first chapter, played from the main menu of a prepared save and checked after a kill.
#include "base/clock.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"
#include "tutorial/arena_onboarding.h"

namespace qv {
namespace {

namespace Story = CampaignDifficultyProgression;

TEST_F(LaterJourney, TheLastBossOpensTheHardTierAndTheChaptersChestRecruitsAHero) {
    // Three stars on the first 89 story stages, ten to a chapter: everything up to 9-9, so that
    // only the boss, 9-10, is left.
    Prepare(89);
    FromTheMenu([&] {
        EnterMode("Campaign");
        EXPECT_FALSE(Story::IsHardUnlocked(Player()));
        TapAndWait("@Stage_10");
        EXPECT_TRUE(Sees("STAGE 9-10"));
        Win();
        EXPECT_TRUE(Sees("+9,900"));
        ReturnToTheMap();

        // The chest's rewards come first, and the hero's own screen opens only once they are
        // tapped away. Checking that it is absent before the tap pins down this order.
        game.Run("tap @RewardTile_30 \n until-text \"TAP TO CONTINUE\" 10 \n wait 1");
        EXPECT_FALSE(Sees("HERO UNLOCKED!"));
        game.Run("tap \"TAP TO CONTINUE\" \n until-text \"HERO UNLOCKED!\" 5");
    });
    // The checks wait for a second visit, so they read what was saved and not what the first one
    // still held in memory.
    FromTheMenu([&] {
        EXPECT_EQ(Player().GetStarsForStage("9-10"), 3);
        EXPECT_TRUE(Story::IsHardUnlocked(Player()));
        EXPECT_TRUE(Player().IsChapterStarRewardClaimed(9, 30));
        EXPECT_TRUE(Player().OwnsHero("Duzoror"));
        // The boss pays 9,900 and the thirty-star chest 5,250, so 15,150 in all. A chest paid
        // twice would show here.
        EXPECT_EQ(Player().gold, 9900 + 5250);
        EXPECT_EQ(Player().energy, kEnergy - 6);
    });
}

TEST_F(LaterJourney, AHardStageHasItsOwnPricePayAndStarsAndCanThenBeSwept) {
    Prepare(90);
    FromTheMenu([&] {
        EnterMode("Campaign");
        for (const char* target : {"@CampaignDifficultyToggle", "@HardOption"}) TapAndWait(target);
        // The map starts at the last chapter, so one tap fewer than there are chapters leads back
        // to the first.
        for (int chapter = Story::LastChapter; chapter > 1; --chapter) TapAndWait("@PrevChapter");
        TapAndWait("@Stage_1");
        EXPECT_TRUE(Sees("HARD STAGE 1-1"));
        Win();
        ReturnToTheMap();
        EXPECT_TRUE(Sees("HARD · CHAPTER 1"));

        // The sweep is offered once the stage has been won. The second tick asks for two battles.
        for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2", "@Confirm"}) TapAndWait(target);
        EXPECT_TRUE(Sees("2 BATTLES WON"));
        // Going back closes the sweep's result only, and the hard map of the same chapter is still
        // beneath it.
        game.Run("back \n wait 1");
        EXPECT_FALSE(Sees("BATTLES WON"));
        EXPECT_TRUE(Sees("HARD · CHAPTER 1"));
    });
    FromTheMenu([&] {
        constexpr auto hard = ContentDifficultyTier::Tier2;
        EXPECT_EQ(Story::GetStars(Player(), hard, 1, 1), 3);
        EXPECT_TRUE(Story::IsStageUnlocked(Player(), hard, 1, 2));
        // Three wins of 1-1, one fought and two swept, open 1-2 and nothing further.
        EXPECT_FALSE(Story::IsStageUnlocked(Player(), hard, 1, 3));
        // A swept battle pays and costs as much as a fought one: 3 x 12,000 gold, and 3 x 8 = 24
        // energy.
        EXPECT_EQ(Player().gold, 3 * 12000);
        EXPECT_EQ(Player().energy, kEnergy - 3 * 8);
        EXPECT_GT(Player().GetItemCount("UpgradeStardust"), 0);
    });
}

TEST_F(LaterJourney, TheDungeonLessonLeadsIntoTheCryptWhoseStagesAreFreeOnceAWeek) {
    // Far enough for the second dungeon too, which must not draw the lesson away; past the faction lessons and the
    // arena's, which a veteran this far would otherwise be given first.
    Prepare(90, [](PlayerProfile& player) {
        player.heroTalentLevels.push_back({"Archer_01", "offense", 1, 1});
        ArenaOnboarding::MarkIntroDone();
    });
    FromTheMenu([&] {
        EXPECT_TRUE(Sees("CRYPT OF THE DEEPHOLDS is open"));
        EnterMode("Dungeons");
        game.UntilText("Welcome to the Crypt", 5);
        TapAndWait("@Stage_1");
        // Tapping the stage that the lesson points at also ends the lesson.
        EXPECT_FALSE(Sees("Welcome to the Crypt"));
        Win();
        ReturnToTheMap();
        EXPECT_TRUE(Sees("3/30"));
    });
    // With the second dungeon open too, the way in has to step back to the Crypt. The week's line
    // shows that its screen is ready.
    const auto enterTheCrypt = [&] {
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
        for (const char* target : {"@ModeTab_Dungeons", "@Previous", "@EnterButton"}) TapAndWait(target);
        game.UntilText("THIS WEEK", 5);
    };
    FromTheMenu([&] {
        // The energy is still whole after a won stage, which is what makes the Crypt free.
        EXPECT_EQ(Player().energy, kEnergy);
        EXPECT_EQ(Player().gold, 460);
        EXPECT_EQ(Player().GetItemCount("RelicShardUncommon"), 3);
        EXPECT_FALSE(Sees("CRYPT OF THE DEEPHOLDS is open"));
        enterTheCrypt();
        EXPECT_TRUE(Sees("CLEARED"));
        TapAndWait("@Stage_1");
        // A stage cleared this week no longer opens its panel when tapped.
        EXPECT_FALSE(Sees("DUNGEON STAGE 1"));
    });
    // Seven days cross exactly one start of a week, whatever day the test begins on. The 3/30
    // stars then read 0/30, and the first stage opens again.
    Clock::Advance(TimeSpan::FromDays(7));
    FromTheMenu([&] {
        enterTheCrypt();
        EXPECT_TRUE(Sees("0/30"));
        TapAndWait("@Stage_1");
        EXPECT_TRUE(Sees("DUNGEON STAGE 1"));
    });
}

TEST_F(LaterJourney, AFactionsFirstStageTakesNoEnergyAndOpensItsSecond) {
    constexpr int kElves = 23;
    // Forty stages end with 4-10, the one that the factions wait for.
    Prepare(40);
    FromTheMenu([&] {
        EnterFactionsThroughTheLesson("ELVES");
        TapAndWait("@Stage_1");
        Win({"Diza"});
        ReturnToTheMap();
        EXPECT_TRUE(Sees("3/30"));
    });
    FromTheMenu([&] {
        EXPECT_TRUE(FactionCampaignProgression::IsStageUnlocked(Player(), kElves, 2));
        // The neighbouring faction's second stage stays locked, so the win counted for the elves
        // alone.
        EXPECT_FALSE(FactionCampaignProgression::IsStageUnlocked(Player(), kElves - 1, 2));
        EXPECT_EQ(Player().gold, 950);
        EXPECT_EQ(Player().energy, kEnergy);
    });
}

}  // namespace
}  // namespace qv
