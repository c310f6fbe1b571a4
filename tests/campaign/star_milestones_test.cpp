/*
 * Checks which star milestones exist, what they pay and when they can be claimed, for chapters and
 * for bosses. The chapter tests ask the manager about a profile without claiming. The boss tests
 * go on to claim: offline the reward is granted and saved, while online it is applied in memory
 * once the server's grant is confirmed.
 */
#include "base/data_assets.h"
#include "battle/rules/stage_data.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/rules/chapter_data.h"
#include "events/boss/rules/boss_definition.h"
#include "support/signed_in_test.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using enum ContentDifficultyTier;
namespace Chapters = ChapterStarRewardManager;
namespace Bosses = BossStarRewardManager;

TEST(ChapterStarRewards, FollowTheirTables) {
    // A combination without a table entry gives the plain word "Reward", as for Hard at 25, which
    // is not a Hard milestone.
    const std::tuple<int, int, ContentDifficultyTier, const char*> cases[] = {
        {1, 5, Tier1, "15 energy"},
        {1, 20, Tier1, "1 Rare Skill Tome"},
        {1, 30, Tier1, "28 gems + 1,650 gold + 7 Iron Ore + 5 Diza shards"},
        {2, 15, Tier1, "25 Iron Ore"},
        {2, 20, Tier1, "1 Uncommon Skill Tome + 1 Rare Skill Tome"},
        {2, 25, Tier1, "5 Cassian shards + 1 Uncommon Skill Tome"},
        {3, 15, Tier1, "4 Steel"},
        {3, 25, Tier1, "6 Cassian shards"},
        {7, 15, Tier1, "6 Mythril"},
        {8, 25, Tier1, "10 Duzoror shards"},
        {9, 30, Tier1, "92 gems + 5,250 gold + 3 Stardust + 13 Duzoror shards"},
        {10, 20, Tier1, "10 Vazada shards"},
        {11, 15, Tier1, "Reward"},
        {22, 15, Tier1, "2 Grave Oath"},
        {24, 30, Tier1, "20 Ysolde shards + 30 gems + 3 Stardust"},
        {27, 25, Tier1, "3 Exalted Dawn Seed"},
        {28, 30, Tier1, "60 gems + 20 Mythril Shard + 10 Stardust"},
        {12, 10, Tier1, "Reward"},
        {4, 30, Tier2, "3 Epic Relic Shard + 1 Epic Skill Tome + 35 gems"},
        {9, 30, Tier2, "4 Legendary Relic Shard + 1 Legendary Skill Tome + 60 gems"},
        {4, 25, Tier2, "Reward"},
    };
    for (const auto& [chapter, threshold, tier, summary] : cases) {
        // 30 is the chapter's highest star count, ten stages at three each.
        EXPECT_EQ(Chapters::GetRewardSummary(chapter, threshold, 30, tier), summary) << chapter << " at " << threshold;
    }
}

class StarMilestones : public test::SignedInTest {
protected:
    // A boss has as many stages as it has multipliers, so 20 stages mean at most 60 stars and 10
    // mean 30. The shard category sets the rarity that its rewards follow.
    static BossDefinition MakeBoss(int stages, ItemCategory shard = ItemCategory::RelicShardRare) {
        return {.bossId = "Ogre",
                .stageStatMultipliers = std::vector<float>(stages, 1),
                .useDropCategoryOverride = true,
                .dropCategoryOverride = shard};
    }

    // The prefix decides what is cleared: "1-" for a chapter, the longer tier prefix for Hard,
    // "Boss_Ogre_" for a boss. Each stage counts as three stars.
    void Clear(const std::string& idPrefix, int stages) {
        for (int stage = 1; stage <= stages; ++stage)
            profile->clearedStages.push_back(idPrefix + std::to_string(stage));
    }
};

TEST_F(StarMilestones, EndAtTheChaptersMaximum) {
    const StageData stage;
    // The same empty stage is used eight times, since the count alone matters: 8 x 3 = 24, so the
    // last milestone moves to 24. The Hard steps stay the same whatever the count.
    const ChapterData eight{.stages = std::vector(8, &stage)}, one{.stages = {&stage}};
    EXPECT_EQ(Chapters::GetMilestones(&eight), (std::vector{5, 10, 15, 20, 24}));
    EXPECT_EQ(Chapters::GetMilestones(&eight, Tier2), (std::vector{10, 20, 30}));
    EXPECT_EQ(Chapters::GetMilestones(&one), std::vector{5});
}

TEST_F(StarMilestones, TheBadgeLooksAtBothTiers) {
    // With the files hidden and chapter 1 supplied alone, no other chapter's rewards can light the
    // badge.
    DataAssets::HideFiles();
    DataAssets::Provide("Chapters/Chapter_01", ChapterData{});
    // Six stars reach the Normal milestone at 5. Once that is marked as claimed, Normal has
    // nothing left to offer.
    Clear("1-", 2);
    EXPECT_TRUE(Chapters::HasAnyClaimableCampaignReward(*profile));
    profile->MarkChapterStarRewardClaimed(1, 5);
    // Twelve Hard stars would reach the milestone at 10, but the badge stays off until 9-10 is
    // cleared and Hard is open.
    Clear("difficulty/tier_2/campaign/1-", 4);
    EXPECT_FALSE(Chapters::HasAnyClaimableCampaignReward(*profile));
    profile->clearedStages.push_back("9-10");
    EXPECT_TRUE(Chapters::HasAnyClaimableCampaignReward(*profile));
}

TEST_F(StarMilestones, OnlineADungeonGoesByTheServersStars) {
    const ChapterData crypt{.chapterNumber = 10, .configuredStagesOnly = true};
    Clear("10-", 10);
    EXPECT_TRUE(Chapters::CanClaim(&crypt, *profile, 20));
    GoOnline();
    // Online the 30 local stars no longer count. The server's 19 count only once a progress week
    // is known, which is why even 10 is refused before the next line sets it.
    profile->trustedDungeonStars = 19;
    EXPECT_FALSE(Chapters::CanClaim(&crypt, *profile, 10));
    profile->trustedDungeonProgressWeek = 3;
    EXPECT_TRUE(Chapters::CanClaim(&crypt, *profile, 10));
    EXPECT_FALSE(Chapters::CanClaim(&crypt, *profile, 20));
}

TEST_F(StarMilestones, BossRewardsGrowWithTheRelicsRarity) {
    BossDefinition rare = MakeBoss(20);
    const BossDefinition legendary = MakeBoss(10, ItemCategory::RelicShardLegendary);
    EXPECT_EQ(Bosses::GetRewardSummary(&rare, 30, 60), "38 gems + 8 Rare Relic Shard + 1 Rare Skill Tome");
    EXPECT_EQ(Bosses::GetRewardSummary(&rare, 35, 60), "21 Steel");
    EXPECT_EQ(Bosses::GetRewardSummary(&legendary, 15, 30), "12 Stardust");
    rare.bossId = "IceGolem";
    EXPECT_EQ(Bosses::GetRewardSummary(&rare, 40, 60), "4 Mythril");
}

TEST_F(StarMilestones, ABossMilestoneIsClaimedOnceAndSaved) {
    const BossDefinition boss = MakeBoss(10);
    // Reads the result without waiting, which works because an offline claim has finished by the
    // time it returns.
    const auto claim = [&](int threshold) { return Bosses::ClaimAsync(&boss, profile, threshold).Result(); };
    // Four stages make 12 stars, enough for 5 but not for 15.
    Clear("Boss_Ogre_", 4);
    // 0 and 12 are not milestones, and 35 lies beyond the 30 stars that ten stages can give.
    for (const int threshold : {0, 12, 35}) EXPECT_EQ(claim(threshold).errorCode, "invalid_request");
    EXPECT_EQ(claim(15).errorCode, "not_enough_stars");
    EXPECT_EQ(Bosses::ClaimAsync(&boss, test::MakeProfile(), 5).Result().errorCode, "state_unavailable");
    EXPECT_EQ(claim(5).message, "840 gold");
    EXPECT_EQ(claim(5).errorCode, "already_claimed");
    EXPECT_EQ(profile->gold, 840);
    EXPECT_EQ(Saves(), 1);
}

TEST_F(StarMilestones, ALastBossMilestoneOffTheStepOfFiveCanBeClaimed) {
    // Eight stages end at 24 stars, so the final milestone is not a multiple of five and must
    // still be accepted.
    const BossDefinition boss = MakeBoss(8);
    Clear("Boss_Ogre_", 8);
    EXPECT_EQ(Bosses::ClaimAsync(&boss, profile, 24).Result().rewards.size(), 3u);
    EXPECT_EQ(profile->GetItemCount("RelicShardRare"), 8);
}

TEST_F(StarMilestones, OnlineABossClaimIsOnlyProjectedAndOnlyOnceJournalled) {
    GoOnline();
    test::TrackedEvents events;
    const BossDefinition boss = MakeBoss(10);
    Clear("Boss_Ogre_", 4);
    // The boss has the 12 stars it needs, so the refusal comes from the missing server grant
    // alone.
    EXPECT_EQ(Bosses::Claim(&boss, *profile, 10, false).errorCode, "server_claim_required");
    EXPECT_TRUE(Bosses::Claim(&boss, *profile, 10, true).success);
    EXPECT_EQ(profile->gems, 15);
    // The gems are in the profile, but a projected claim writes no save.
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(events.Last("reward_projection_applied")["context"], "boss_Ogre_stars_10");
}

}  // namespace
}  // namespace qv
