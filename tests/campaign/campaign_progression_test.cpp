/*
 * Checks the rules that name, unlock and balance the stages of the story and of the faction
 * campaigns, and the selection that the campaign screens share. The rule tests fill a bare profile
 * with clears and star records and ask the progression functions about it, with no one signed in.
 * The selection tests go through CampaignContext, whose chapter, stage, party and tier outlive a
 * single call, so there the order of the calls is part of what is tested. Cleared stages and stage
 * stars are separate records, and several tests turn on which of the two a rule accepts.
 */
#include "base/data_assets.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/content_difficulty_tier_contract.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using enum ContentDifficultyTier;
using Ids = std::vector<std::string>;
namespace Story = CampaignDifficultyProgression;
namespace Factions = FactionCampaignProgression;

TEST(StageKeys, NameAStageOnEachTier) {
    EXPECT_EQ(Story::GetStageKey(Tier1, 3, 7), "3-7");
    EXPECT_EQ(Story::GetStageKey(Tier2, 3, 7), "difficulty/tier_2/campaign/3-7");
    // The story has chapters 1 to 9 of stages 1 to 10; a position outside them gives an empty key
    // rather than one that could be stored.
    EXPECT_EQ(Story::GetStageKey(Tier1, 10, 1), "");
    EXPECT_EQ(Story::GetStageKey(Tier1, 3, 11), "");
    EXPECT_EQ(Story::BuildBattleStageId(Tier2, 9, 10), "Hard_9-10");
    EXPECT_EQ(Story::GetChapterRewardClaimKey(Tier2, 4, 15), "difficulty/tier_2/campaign/chapter:4:15");

    using namespace ContentDifficultyTierContract;
    // The second tier of the dungeon has a key to store under but none to play under, so the two
    // functions must not be swapped.
    EXPECT_EQ(TryBuildProgressionStorageKey(TieredContentMode::Dungeon, Tier2, "10-1"),
              "difficulty/tier_2/dungeon/10-1");
    EXPECT_FALSE(TryBuildPlayableProgressionKey(TieredContentMode::Dungeon, Tier2, "10-1"));
    // The cast makes a tier that the enum does not name, which must be refused rather than
    // formatted.
    EXPECT_FALSE(TryBuildProgressionStorageKey(TieredContentMode::Campaign, ContentDifficultyTier{7}, "1-1"));
}

TEST(StageKeys, OnlyCanonicalIdsParse) {
    EXPECT_EQ(Story::TryParseHardBattleStageId("Hard_9-10"), (StagePosition{9, 10}));
    // Out-of-range chapters, a leading zero, a third part, the wrong case, a missing prefix, a
    // sign and a space are each refused, so one stage has one spelling.
    for (const char* id :
         {"Hard_0-5", "Hard_10-1", "Hard_3-07", "Hard_3-7-1", "hard_3-7", "3-7", "Hard_+3-7", "Hard_ 3-7", ""}) {
        EXPECT_FALSE(Story::TryParseHardBattleStageId(id)) << id;
    }
    // Faction chapters run from 21 to 28, next to each other but apart from the story's numbers.
    EXPECT_TRUE(CampaignContext::IsCanonicalFactionStageId("28-10"));
    for (const char* id : {"20-1", "21-11", "21-01", "21"})
        EXPECT_FALSE(CampaignContext::IsCanonicalFactionStageId(id)) << id;
}

TEST(StoryProgress, EachTierUnlocksOnItsOwn) {
    PlayerProfile profile;
    profile.clearedStages = {"1-10"};
    EXPECT_TRUE(Story::IsStageUnlocked(profile, Tier1, 2, 1));
    EXPECT_FALSE(Story::IsStageUnlocked(profile, Tier1, 2, 2));
    EXPECT_FALSE(Story::IsChapterUnlocked(profile, Tier2, 1));

    // A star record of 9-10 is enough to open the hard tier, without the stage being listed as
    // cleared.
    profile.stageStars = {{"9-10", 1}};
    EXPECT_TRUE(Story::IsChapterUnlocked(profile, Tier2, 1));
    // The normal 1-10 is cleared and does not count here: hard chapter 2 waits for the clear
    // stored under the hard key.
    EXPECT_FALSE(Story::IsChapterUnlocked(profile, Tier2, 2));
    profile.clearedStages.push_back("difficulty/tier_2/campaign/1-10");
    EXPECT_TRUE(Story::IsChapterUnlocked(profile, Tier2, 2));
}

TEST(StoryProgress, CountsAtMostThreeStarsAndAClearWithoutARecordAsThree) {
    PlayerProfile profile;
    profile.clearedStages = {"1-1", "1-2"};
    profile.stageStars = {{"1-2", 2}, {"1-3", 5}, {"1-4", -1}};
    // 1-1 is cleared without a record and counts 3, 1-2 counts its 2, 1-3 is cut from 5 to 3 and
    // 1-4 is raised from -1 to 0, which makes 8.
    EXPECT_EQ(Story::CountChapterStars(profile, Tier1, 1, 25), 8);
    EXPECT_EQ(Story::CountChapterStars(profile, Tier1, 1, 0), 3);
    EXPECT_FALSE(Story::IsChapterCleared(profile, Tier1, 1));
}

using CampaignSelection = test::SignedInTest;

TEST_F(CampaignSelection, AChangeOfTierForgetsStageAndSquadButARefusalDoesNot) {
    const ChapterData story, faction{.chapterNumber = 21};
    const StageData stage;
    Lifetime listener;
    std::vector<ContentDifficultyTier> changes;
    CampaignContext::DifficultyChanged().Subscribe(&listener,
                                                   [&](ContentDifficultyTier tier) { changes.push_back(tier); });
    CampaignContext::SelectChapter(&story);
    CampaignContext::SelectStage(&stage);
    CampaignContext::SetParty("A", "", "C");

    // Nothing has opened the second tier yet, so this is refused; the next call picks the tier
    // already in force. Neither may touch the party, whose empty place is left out when the ids
    // are read.
    EXPECT_FALSE(CampaignContext::TrySelectDifficulty(Tier2));
    EXPECT_TRUE(CampaignContext::TrySelectDifficulty(Tier1));
    EXPECT_EQ(CampaignContext::GetSelectedPartyIds(), (Ids{"A", "C"}));

    profile->clearedStages = {"9-10"};
    EXPECT_TRUE(CampaignContext::TrySelectDifficulty(Tier2));
    EXPECT_TRUE(CampaignContext::IsHardCampaign());
    EXPECT_EQ(CampaignContext::SelectedStage(), nullptr);
    EXPECT_FALSE(CampaignContext::HasPartySelected());

    // Selecting a faction chapter puts the tier back to the first, which is why the next line has
    // to choose the second again.
    CampaignContext::SelectChapter(&faction);
    CampaignContext::TrySelectDifficulty(Tier2);
    // Without a profile there is nothing to keep the hard tier open, so the selection falls back.
    CampaignContext::EnsureDifficultyIsStillAvailable(nullptr);
    // In turn: the accepted choice, the faction chapter, the second choice and the fallback. The
    // refusal and the repeated first tier announced nothing.
    EXPECT_EQ(changes, (std::vector{Tier2, Tier1, Tier2, Tier1}));
}

TEST_F(CampaignSelection, AStageEndsABossSelection) {
    const BossDefinition boss;
    BossContext::Select(&boss, 1);
    // Even a null stage ends the boss selection.
    CampaignContext::SelectStage(nullptr);
    EXPECT_FALSE(BossContext::IsActive());
}

TEST(FactionCampaigns, OnlyAClearOpensTheAscendantArea) {
    PlayerProfile profile;
    profile.stageStars = {{"21-10", 3}};
    // Stars alone open the next core chapter, but chapter 25 asks for 21-10 among the cleared
    // stages.
    EXPECT_TRUE(Factions::IsStageUnlocked(profile, 22, 1));
    EXPECT_FALSE(Factions::IsStageUnlocked(profile, 25, 1));
    profile.clearedStages = {"21-10"};
    EXPECT_TRUE(Factions::IsStageUnlocked(profile, 25, 1));
    EXPECT_FALSE(Factions::IsStageUnlocked(profile, 25, 2));
    EXPECT_FALSE(Factions::IsStageUnlocked(profile, 26, 1));
    EXPECT_EQ(Factions::TryGetRequiredFaction(27), HeroFactionGroup::Elves);
    EXPECT_EQ(Factions::TryGetCoreChapter(27), 23);
    EXPECT_FALSE(Factions::TryGetSiblingChapter(27, 1));
}

TEST(FactionCampaigns, BorrowBalanceAndEncountersFromTheStory) {
    // Each row is a faction chapter, its stage, and the story stage whose balance it takes.
    // Chapters from 25 on also use the hard balance.
    for (const auto& [chapter, stage, anchor] : std::vector<std::tuple<int, int, ContentBalanceAnchor>>{
             {21, 1, {5, 1}}, {22, 4, {6, 4}}, {24, 10, {9, 10}}, {25, 3, {3, 1}}, {28, 10, {9, 10}}}) {
        const auto balance = Factions::TryResolveBalanceAnchor(chapter, stage).value();
        EXPECT_EQ(balance.anchor, anchor) << chapter << "-" << stage;
        EXPECT_EQ(balance.usesHardCampaignBalance, chapter >= 25);
    }
    EXPECT_FALSE(Factions::TryResolveBalanceAnchor(25, 11));

    const StageData first;
    // With the files hidden only the chapter provided next can be found, so the answers do not
    // depend on the game's own data.
    DataAssets::HideFiles();
    DataAssets::Provide("Chapters/Chapter_04", ChapterData{.stages = {&first}});
    // Stage 4 of an ascendant chapter takes the first stage of story chapter 4; stage 5 would need
    // a chapter that was not provided, and gets null.
    EXPECT_EQ(Factions::ResolveAscendantEncounterStage(27, 4), &first);
    EXPECT_EQ(Factions::ResolveAscendantEncounterStage(27, 5), nullptr);
    EXPECT_EQ(Factions::ChapterAssetPath(28), "Assets/Data/FactionChapters/Chapter_Faction_Dwarfs_Ascendant.asset");
}

TEST(FactionCampaigns, ShapeAscendantEncounters) {
    // Chapter 28 is eased further with each stage listed, 27-10 is made harder, and a pair of ones
    // leaves the encounter as it is, as for every core chapter tried here.
    const std::tuple<int, int, float, float> cases[] = {
        {28, 1, 0.9f, 0.8f},    {28, 3, 0.855f, 0.765f}, {28, 6, 0.792f, 0.718f}, {28, 10, 0.72f, 0.67f},
        {27, 10, 1.25f, 1.05f}, {25, 9, 1, 1},           {24, 10, 1, 1}};
    for (const auto& [chapter, stage, hp, attack] : cases) {
        const auto shape = Factions::ResolveAscendantEncounterShape(chapter, stage);
        EXPECT_FLOAT_EQ(shape.hpMultiplier, hp) << chapter << "-" << stage;
        EXPECT_FLOAT_EQ(shape.attackMultiplier, attack) << chapter << "-" << stage;
    }
}

}  // namespace
}  // namespace qv
