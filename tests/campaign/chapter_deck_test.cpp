/*
 * Plays the two chapter screens, the card deck and the carousel, by taps and drags, and checks the
 * standing each card shows and where it leads. A test first writes clears into the profile, then
 * loads the scene, and afterwards reads the texts or the campaign selection. When the profile
 * changes under an open scene, the test publishes that itself, and the screen must follow.
 */
#include <gtest/gtest.h>

#include "app/game_services.h"
#include "campaign/legacy/chapter_standing.h"
#include "campaign/stage_map_fixture.h"
#include "engine/ui/canvas.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class ChapterDeck : public test::StageMapTest {
protected:
    void Show(const std::string& scene) {
        game.Load(scene);
        game.Wait(0.2);
    }
    // Looked up anew on each call, since a change of scene or tier may replace the widgets.
    static Widget Named(const std::string& name) { return Canvas::OfScene()->GetNode().FindDeep(name); }
    static std::string TextOf(const std::string& card, const std::string& path) {
        return Named(card)[path].With<Text>().GetText();
    }
    void ChooseHard() { game.Run("tap DIFFICULTY \n tap @HardOption \n wait 0.1"); }
};

TEST_F(ChapterDeck, CardsTellTheStandingAndOnlyOpenOnesLeadToTheMap) {
    // Ten stages at full stars make MAXED, ten at two stars CLEAR, and four stages leave chapter 3
    // OPEN, so chapter 4 is still locked.
    Clear(1, 10);
    Clear(2, 10, 2);
    Clear(3, 4);
    Show("Campaign");
    int chapter = 0;
    for (const char* status : {"MAXED", "CLEAR", "OPEN", "LOCKED"})
        EXPECT_EQ(TextOf(fmt::format("ChapterCard_{}", ++chapter), "Polish_StatusPill/Text"), status);
    EXPECT_TRUE(Sees("Clear chapter 3 to unlock"));
    Shot("deck");

    // The wait gives a wrongly opened map the time to appear before the scene is checked.
    game.Run("tap @ChapterCard_4 \n wait 1");
    EXPECT_EQ(Scenes::ActiveName(), "Campaign");
    game.Run("tap @ChapterCard_3 \n until-scene StageSelect 2");
    EXPECT_EQ(CampaignContext::SelectedChapter(), Story(3));
    EXPECT_EQ(CampaignContext::StageSelectReturnSceneName(), "QV_GameModes_Pro");
}

TEST_F(ChapterDeck, ANodeClaimsItsOwnMilestoneAndTheButtonTheNext) {
    // Four stages of three stars make 12, so the milestones at 5 and 10 are both ready. Claiming
    // 10 first shows that a node does not claim the lower one along with it.
    Clear(1, 4);
    Show("Campaign");
    game.Run("tap @ChapterCard_1/Polish_RewardPanel/Track/Nodes/RewardNode_10 \n until-text Claimed: 2");
    EXPECT_TRUE(profile->IsChapterStarRewardClaimed(1, 10));
    EXPECT_FALSE(profile->IsChapterStarRewardClaimed(1, 5));
    EXPECT_TRUE(Sees("Ready: "));
    Shot("deck_claimed");

    game.Run("tap @ChapterCard_1/Polish_RewardPanel/ClaimButton \n wait 0.5");
    EXPECT_TRUE(profile->IsChapterStarRewardClaimed(1, 5));
    EXPECT_TRUE(Sees("Next: "));
    EXPECT_EQ(Scenes::ActiveName(), "Campaign");
}

TEST_F(ChapterDeck, TheHardTierHasItsOwnLocksUntilTheProfileLosesIt) {
    const test::TrackedEvents events;
    ClearStoryThrough(9);
    Show("Campaign");
    // The long wait lets the deck come to rest, so that the position noted next can be compared
    // after the tier has changed.
    game.Run("drag @ChapterCard_3 -300 0 \n wait 4");
    const float scrolledTo = Named("ChapterContainer")->Position().x;
    EXPECT_LT(scrolledTo, -100);

    ChooseHard();
    EXPECT_EQ(events.Last("campaign_difficulty_changed")["source"], "campaign_hub_dropdown");
    EXPECT_EQ(TextOf("CampaignDifficultyToggle", "Selected"), "HARD");
    EXPECT_EQ(TextOf("ChapterCard_1", "Polish_RewardPanel/ProgressLabel"), "0 / 30 HARD stars");
    EXPECT_EQ(TextOf("ChapterCard_5", "Polish_ArtClip/LockedOverlay/Message"), "Clear Hard 4-10 to unlock");
    EXPECT_NEAR(Named("ChapterContainer")->Position().x, scrolledTo, 2);
    game.Tap("DIFFICULTY");
    Shot("deck_hard");

    std::erase(profile->clearedStages, "9-10");
    // The star record has to go as well as the clear, because either one keeps the hard tier open.
    profile->stageStars.clear();
    GameServices::Instance()->PublishAuthoritativeProfileApplied();
    EXPECT_EQ(TextOf("ChapterCard_5", "Polish_ChapterNumberLabel"), "CHAPTER 5");
}

TEST_F(ChapterDeck, TheCarouselTurnsOnePageForASwipe) {
    Show("CampaignCarousel");
    // The cases build on each other: 250 to the right stays on page 1, 70 to the left is too
    // short, 80 turns to page 2, and 700, about 1.65 page widths of 424, goes on to page 4.
    for (const auto& [distance, page] : {std::pair{250.f, 1}, {-70.f, 1}, {-80.f, 2}, {-700.f, 4}, {90.f, 3}}) {
        game.Drag("@Carousel", {distance, 0});
        game.Wait(1);
        EXPECT_TRUE(Sees(fmt::format("{} / 9", page))) << distance;
        EXPECT_EQ(Named("Strip")->Position().x, -424.f * static_cast<float>(page - 1));
    }
    // From page 3 the third tap on Prev finds page 1 already in view and changes nothing, so Next
    // ends on 2.
    game.Run("tap @Prev \n tap @Prev \n tap @Prev \n tap @Next");
    EXPECT_TRUE(Sees("2 / 9"));
    game.Run("tap @OpenChapter \n until-scene StageSelect 2");
    // Page 2 is in view, but chapter 1 is the only one open to a profile without clears.
    EXPECT_EQ(CampaignContext::SelectedChapter(), Story(1));
}

TEST_F(ChapterDeck, TheCarouselFollowsTheProfileAndTheTier) {
    Clear(1, 10, 2);
    Show("CampaignCarousel");
    EXPECT_TRUE(Sees("20 / 30 STARS"));
    EXPECT_TRUE(Sees("Clear chapter 2 to unlock"));
    Shot("carousel");
    game.Run("tap @Card_3 \n wait 1");
    EXPECT_EQ(Scenes::ActiveName(), "CampaignCarousel");

    ClearStoryThrough(9);
    GameServices::Instance()->PublishAuthoritativeProfileApplied();
    EXPECT_EQ(TextOf("Card_3", "StatusBadge/Text"), "OPEN");
    ChooseHard();
    EXPECT_TRUE(Sees("Clear Hard 1-10 to unlock"));
    game.Run("tap @Card_1 \n until-scene StageSelect 2");
    EXPECT_TRUE(CampaignContext::IsHardCampaign());
}

TEST(ChapterStanding, AnyStarEarnedLightsOneAndHalvesRoundToEven) {
    // Of five stars for 30 earned, 15 give 2.5 and light 2, while 21 give 3.5 and light 4. One
    // star would round to none but lights one, and 40 stop at five.
    for (const auto& [earned, lit] : {std::pair{0, 0}, {1, 1}, {15, 2}, {21, 4}, {30, 5}, {40, 5}})
        EXPECT_EQ(legacy::LitStars(earned, 30, 5), lit) << earned;
}

}  // namespace
}  // namespace qv
