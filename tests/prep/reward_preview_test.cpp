/*
 * Checks the figures and notices that a stage or boss preview works out from the profile, and the
 * popup that puts them on the stage map. Many cases compute a RewardPreview directly and read its
 * boxes by name; others open the popup, tap through it and look at the scene or at the tracked
 * events. A preview reflects the profile at the moment it is made, so a test that changes progress
 * or the roster makes a new one before it looks again. Rounding of chances and the portrait
 * carousel are tested apart from any stage.
 */
#include "prep/preview/reward_preview.h"

#include "base/collections.h"
#include "base/format.h"
#include "battle/rules/stage_victory.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "engine/ui/canvas.h"
#include "events/boss/rules/boss_reward_calculator.h"
#include "events/boss/rules/boss_stage_progress.h"
#include "prep/hero_portrait_carousel.h"
#include "prep/prep_fixture.h"
#include "prep/preview/reward_boxes.h"
#include "prep/reward_preview_popup.h"
#include "support/tracked_events.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

class RewardPreviewTest : public test::PrepTest {
protected:
    // ForStage receives a stage and numbers but no chapter, so the chapter is selected first.
    // Selecting the same chapter again must keep a difficulty chosen before: the hard-stage test
    // relies on it.
    static RewardPreview PreviewOf(const ChapterData* chapter, int stage) {
        CampaignContext::SelectChapter(chapter);
        return RewardPreview::ForStage(chapter->StageAt(stage), chapter->GameplayChapterNumber(), stage);
    }
    // A missing box gives "(absent)" instead of a null dereference, so a test can also expect that
    // a box is not there.
    static std::string CountOf(const RewardPreview& preview, const std::string& boxName) {
        const RewardBox* box = FindBy(preview.boxes, &RewardBox::name, boxName);
        return box ? box->count : "(absent)";
    }
    // Opens the popup by a direct call, without a tap on a stage button. The map has to be open
    // before that, because the popup is reached through its scene.
    void Show(const ChapterData* chapter, int stage) {
        Open(chapter);
        RewardPreviewPopup::Instance()->Show(chapter->StageAt(stage), chapter->GameplayChapterNumber(), stage);
        game.Wait(0.1);
    }
};

TEST_F(RewardPreviewTest, ATappedStageShowsItsCostAndRewardsAndOnlyThreeStarsOfferTheSweep) {
    Clear(1, 1, 3);
    // Stage 1-2 is entered by hand as cleared with two stars, one short of what the sweep asks
    // for.
    profile->clearedStages.push_back("1-2");
    profile->SetStarsForStage("1-2", 2);
    Open(Story(1));
    Press("@Stage_1");
    EXPECT_TRUE(Sees("STAGE 1-1"));
    EXPECT_TRUE(Sees("SIMULATION"));
    EXPECT_EQ(TextAt("EnergyCostChip"), "4");
    EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::StageRewardPreview));

    Press("CANCEL");
    EXPECT_FALSE(OverlayRegistry::IsOpen(OverlayKind::StageRewardPreview));
    Press("@Stage_2");
    // The expected gold comes from the calculator, so a new balance does not break the test; what
    // is pinned is the sign and the place where it is shown.
    EXPECT_EQ(TextAt("GoldBox/Count"), fmt::format("+{}", StageRewardCalculator::Compute(1, 2).gold));
    EXPECT_FALSE(Sees("SIMULATION"));
}

TEST_F(RewardPreviewTest, AdviceIsGivenOnlyWhileItIsOfUse) {
    EXPECT_EQ(PreviewOf(Story(1), 3).guidanceId, "stage_1_3_recruit_dedadev");
    EXPECT_EQ(PreviewOf(Story(1), 10).guidanceId, "stage_1_10_first_squad_boss");
    // Dedadev joins and the chapter is cleared before the second look. An empty header then means
    // that there is no advice left to give.
    Own({"Dedadev"});
    Clear(1, 10);
    EXPECT_EQ(PreviewOf(Story(1), 3).header, "");
    EXPECT_EQ(PreviewOf(Story(1), 10).header, "");
}

// The preview promises what the victory pays: a stage's first win adds its first-clear experience, and the heroes that
// join in the first chapter are named where they join.
TEST_F(RewardPreviewTest, TheFirstWinsExperienceAndRecruitAreShownUntilTheyArePaid) {
    const int base = StageRewardCalculator::Compute(1, 4).xp;
    EXPECT_EQ(CountOf(PreviewOf(Story(1), 4), "XpBox"), "+" + Grouped(TotalDisplayedBattleXp(base, true, false)));
    // The line above takes its expectation from the same function, so the size of the bonus is
    // pinned here: a base of 50 would be shown as 150.
    EXPECT_EQ(TotalDisplayedBattleXp(base, true, false), base + 100);
    EXPECT_EQ(PreviewOf(Story(1), 5).header, "FIRST-CLEAR REWARD: RECRUIT CASSIAN (15 SHARDS)");
    Show(Story(1), 5);
    EXPECT_TRUE(Sees("FIRST-CLEAR REWARD: RECRUIT CASSIAN (15 SHARDS)"));
    Shot("preview_recruit_cassian");
    Press("CANCEL");
    Clear(1, 5);
    // With stage 4 won, the box falls back to the bare base.
    EXPECT_EQ(CountOf(PreviewOf(Story(1), 4), "XpBox"), "+" + Grouped(base));
    Own({"Cassian"});
    EXPECT_EQ(PreviewOf(Story(1), 5).header, "");
    // Stage 6 has not been won yet, so the popup itself must still include the bonus.
    Show(Story(1), 6);
    EXPECT_EQ(TextAt("XpBox/Count"),
              "+" + Grouped(TotalDisplayedBattleXp(StageRewardCalculator::Compute(1, 6).xp, true, false)));
    Shot("preview_first_win");

    // A relic boss's first win pays its own, larger bonus.
    const BossDefinition& boss = *BossDatabase::GetById("Demon02");
    const int bossXp = BossRewardCalculator::GetXpReward(3);
    EXPECT_EQ(CountOf(RewardPreview::ForBoss(boss, 3), "XpBox"), "+" + Grouped(bossXp + 200));
    // The win is stored under the key that BossStageProgress builds, since a boss stage has no
    // "chapter-stage" id of the story's kind.
    profile->ApplyVerifiedStageProgress(BossStageProgress::BossStageKey(boss, 3), 3);
    EXPECT_EQ(CountOf(RewardPreview::ForBoss(boss, 3), "XpBox"), "+" + Grouped(bossXp));
}

TEST_F(RewardPreviewTest, AdviceIsReportedWhenShownAndWhenItsBattleIsTried) {
    // Created before the popup opens, so that the events of the opening are caught as well.
    const test::TrackedEvents events;
    Show(Story(1), 2);
    EXPECT_EQ(events.Count("progression_guidance"), 0);

    Show(Story(2), 10);
    const Json shown = events.Last("progression_guidance");
    EXPECT_EQ(shown["action"], "previewed");
    EXPECT_EQ(shown["guide_id"], "stage_2_10_frostspire");
    EXPECT_EQ(shown["stage_id"], "2-10");
    EXPECT_EQ(shown["chapter"], 2);
    EXPECT_EQ(shown["stage"], 10);
    EXPECT_EQ(shown["player_cp"], StageRewardCalculator::ComputeBestOwnedPartyPower());
    // The starter alone is far from ready for the chapter's boss.
    EXPECT_EQ(shown["underpowered"], true);
    EXPECT_EQ(shown["event_scope"], "popup_open");

    Press("@BattleButton");
    const Json tried = events.Last("progression_guidance");
    EXPECT_EQ(tried["action"], "battle");
    EXPECT_EQ(tried["event_scope"], "battle_attempt");
    EXPECT_EQ(tried["recommended_cp"], shown["recommended_cp"]);
    EXPECT_EQ(tried["underpowered"], true);
    // Two in total: one for the opening and one for the battle, with neither sent twice.
    EXPECT_EQ(events.Count("progression_guidance"), 2);
}

TEST_F(RewardPreviewTest, AHardStageHasItsOwnPriceStarsAndShards) {
    ClearStoryThrough(9);
    CampaignContext::SelectChapter(Story(1));
    // An ASSERT, because without the harder tier all the figures below would be those of the
    // normal stage.
    ASSERT_TRUE(CampaignContext::TrySelectDifficulty(ContentDifficultyTier::Tier2));
    const RewardPreview first = PreviewOf(Story(1), 10);
    EXPECT_EQ(first.energyCost, 8);
    EXPECT_EQ(CountOf(first, "ShardBox"), "+10 FIRST");
    // The stars are looked up under the id that the preview gives. They are still zero after the
    // story was cleared, so normal progress does not count for the hard stage.
    EXPECT_EQ(profile->GetStarsForStage(first.sweepStageId), 0);

    profile->ApplyVerifiedStageProgress(first.sweepStageId, 3);
    const RewardPreview again = PreviewOf(Story(1), 10);
    EXPECT_EQ(CountOf(again, "ShardBox"), "+3 / DAY");
    EXPECT_TRUE(again.header.starts_with("FIRST WIN EACH UTC DAY: +3 "));
}

TEST_F(RewardPreviewTest, ADungeonStageIsFreeNeverSweptAndWonOnce) {
    const RewardPreview fresh = PreviewOf(Crypt(), 10);
    EXPECT_EQ(fresh.energyCost, 0);
    EXPECT_EQ(fresh.sweepStageId, "");
    EXPECT_EQ(CountOf(fresh, "ShardBox"), "x1");
    EXPECT_FALSE(fresh.cleared);

    // One star is enough to mark the stage as won. The key comes from the weekly rotation, not
    // from the chapter and stage numbers alone.
    profile->SetStarsForStage(DungeonWeeklyRotation::GetProgressStageId(Crypt(), 10), 1);
    EXPECT_EQ(CountOf(PreviewOf(Crypt(), 10), "ShardBox"), "<color=#A0A0B0>CLAIMED</color>");
    game.Load("HeroSelect");
    // The popup is added to this scene's canvas by hand, so that Instance() has one to return
    // outside the stage map.
    Widget(Canvas::OfScene()).AddTemplate("RewardPreviewPopup");
    RewardPreviewPopup::Instance()->Show(Crypt()->StageAt(10), 10, 10);
    EXPECT_FALSE(RewardPreviewPopup::Instance()->confirmButton->IsInteractable());
    Shot("preview_dungeon");
}

TEST_F(RewardPreviewTest, AFactionStageUsesAWarOrderAndOnlyTheCoreBossDropsAShard) {
    // Stage 9 of chapter 21 and stage 10 of chapter 25 both lack the box; stage 10 of chapter 21
    // has it at 100%.
    EXPECT_EQ(CountOf(PreviewOf(Faction(21), 9), "ShardBox"), "(absent)");
    EXPECT_EQ(CountOf(PreviewOf(Faction(25), 10), "ShardBox"), "(absent)");
    Show(Faction(21), 10);
    EXPECT_EQ(TextAt("ShardBox/Count"), "100%");
    EXPECT_TRUE(Sees("VICTORY USES 1 WAR ORDER"));
    EXPECT_EQ(TextAt("EnergyCostChip"), "(absent)");
    // The player knows a faction's chapters as its first and second area.
    EXPECT_TRUE(Sees("STAGE 1-10"));
    EXPECT_FALSE(Sees("STAGE 21-10"));
    Shot("preview_faction");
}

TEST_F(RewardPreviewTest, ABossPreviewCallsBackAndAStagePreviewForgetsIt) {
    Open(Story(1));
    int confirmed = 0;
    RewardPreviewPopup::Instance()->ShowForBoss(BossDatabase::GetById("Demon02"), 3, [&] { ++confirmed; });
    game.Wait(0.1);
    EXPECT_TRUE(Sees("EPIC SKILL TOME"));
    Shot("preview_boss");
    Press("@BattleButton");
    EXPECT_EQ(confirmed, 1);
    // With a callback the popup leaves the next step to its caller: the count rises and the scene
    // stays.
    EXPECT_EQ(Scenes::ActiveName(), "StageSelect");

    // The same popup now serves a stage. Had it kept the callback, the count would reach 2 and the
    // squad screen would not open.
    Press("@Stage_1");
    Press("@BattleButton");
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(Scenes::ActiveName(), "HeroSelect");
}

TEST_F(RewardPreviewTest, GoldAndXpAreWrittenInGroupsOfThreeDigits) {
    const RewardPreview late = PreviewOf(Story(9), 10);
    // Gold must have at least one comma group, as in "+12,345", so it is 1,000 or more; "+12345"
    // fails. The experience pattern ends in * and also accepts a figure below 1,000.
    EXPECT_THAT(CountOf(late, "GoldBox"), testing::MatchesRegex(R"(\+[1-9][0-9]?[0-9]?(,[0-9][0-9][0-9])+)"));
    EXPECT_THAT(CountOf(late, "XpBox"), testing::MatchesRegex(R"(\+[1-9][0-9]?[0-9]?(,[0-9][0-9][0-9])*)"));
}

TEST_F(RewardPreviewTest, ChancesRoundHalfToEven) {
    // Both values are exact in binary, so they are true ties: 12.5 goes down to the even 12 and
    // 37.5 goes up to the even 38. Rounding halves up would give 13 for the first.
    EXPECT_EQ(RewardBoxes::FmtChance(0.125f), "12%");
    EXPECT_EQ(RewardBoxes::FmtChance(0.375f), "38%");
}

TEST_F(RewardPreviewTest, TheCarouselTakesTurnsAndIgnoresBackdropsThatDoNotPairUp) {
    const Widget root = Widget::Overlay("Carousel", 0);
    const SpriteSource coin = "icon/coin", gem = "icon/gem", ground = "ui/row";
    // Two portraits against one backdrop do not pair up, so the backdrop given in the list is left
    // aside and the image keeps its own sprite.
    HeroPortraitCarousel& carousel = root.With<HeroPortraitCarousel>();
    carousel.backdropImage = root.Add("Backdrop").Image(ground);
    carousel.targetImage = root.Add("Icon").Icon(gem);
    carousel.SetPortraits({coin, gem}, {coin});
    EXPECT_EQ(carousel.targetImage->GetSprite(), coin);
    // Long enough for the first change, and short of the second, which would bring the coin back.
    game.Wait(0.9);
    EXPECT_EQ(carousel.targetImage->GetSprite(), gem);
    EXPECT_EQ(carousel.backdropImage->GetSprite(), ground);
}

}  // namespace
}  // namespace qv
