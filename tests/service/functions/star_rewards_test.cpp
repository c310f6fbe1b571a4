/*
 * Claims star milestones of story chapters, hard chapters and bosses through ClaimStarReward and
 * compares the grants with the reward tables of the game's rules. The fixture stores the stars, a
 * claim names a kind and a threshold, and the tests then read both the answer and the stored
 * profile. Repeating a granted request id returns the first answer, while a new id for the same
 * milestone is refused. A refused claim leaves the profile as it was, and its id may be used again
 * once the stars suffice.
 */
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/boss_star_milestones.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/star_milestones.h"
#include "core/records/reward_records.h"
#include "economy/rules/star_claim_rules.h"
#include "events/boss/boss_database.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

namespace Chapters = ChapterStarRewardManager;

// The stored stars decide which thresholds can be reached. Chapter 1 has 4 x 3 = 12 stars in the
// story and another 12 in the hard campaign, and IceGolem has 3 + 2 = 5. A chapter claim at 10
// therefore passes and one at 15 does not; for the boss 5 passes and 10 does not.
class StarRewardsTest : public FunctionTest {
protected:
    StarRewardsTest() {
        ChangeProfile([](PlayerProfile& profile) {
            for (int stage = 1; stage <= 4; ++stage) profile.SetStarsForStage("1-" + std::to_string(stage), 3);
            for (int stage = 1; stage <= 4; ++stage) {
                // Hard stages are stored under keys of their own, so these stars do not add to the
                // story count of the same chapter.
                profile.SetStarsForStage(
                    CampaignDifficultyProgression::GetStageKey(ContentDifficultyTier::Tier2, 1, stage), 3);
            }
            profile.SetStarsForStage("Boss_IceGolem_1", 3);
            profile.SetStarsForStage("Boss_IceGolem_2", 2);
        });
    }

    // The defaults suit chapter claims. A boss claim passes chapter 0 and the id of the boss.
    StarRewardClaimResult Claim(const std::string& kind, int threshold, const std::string& requestId, int chapter = 1,
                                const std::string& bossId = "") {
        return CallFor<StarRewardClaimResult>("ClaimStarReward", StarRewardClaimRequest{.requestId = requestId,
                                                                                        .kind = kind,
                                                                                        .chapterNumber = chapter,
                                                                                        .bossId = bossId,
                                                                                        .threshold = threshold});
    }

    // Turns table rewards into the grant type that the service answers with. A table that cannot
    // be frozen becomes an empty list, which shows up as a failed comparison with the paid
    // rewards.
    static std::vector<StarRewardGrant> Frozen(const std::vector<ChapterStarReward>& rewards) {
        return StarClaimRules::TryFreezeStarRewards(rewards).value_or(std::vector<StarRewardGrant>{});
    }
};

TEST_F(StarRewardsTest, AStoryMilestonePaysItsTableOnceAndItsReplayGrantsNothingMore) {
    const PlayerProfile before = Profile();
    const std::string id = StarClaimRules::ChapterRequestId(1, 10);
    const StarRewardClaimResult claimed = Claim("chapter", 10, id);
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_FALSE(claimed.alreadyProcessed);
    EXPECT_EQ(claimed.requestId, id);
    // The answer reports the stars earned in the chapter, 12, and not the threshold of 10 that was
    // claimed.
    EXPECT_EQ(claimed.earnedStars, 12);
    const auto expected = Chapters::GetRewards(1, 10, Chapters::GetMaxStars(ChapterData::LoadStory(1)));
    EXPECT_TRUE(StarClaimRules::RewardMultisetMatches(Frozen(expected), claimed.rewards));
    EXPECT_EQ(claimed.claimedChapterRewards, std::vector<std::string>{PlayerProfile::GetChapterStarRewardKey(1, 10)});
    ASSERT_TRUE(claimed.trustedProfile);

    const PlayerProfile after = Profile();
    EXPECT_TRUE(after.IsChapterStarRewardClaimed(1, 10));
    EXPECT_EQ(after.gems, before.gems + expected.at(0).amount);  // the ten-star milestone pays gems
    EXPECT_GT(after.progressionRevision, before.progressionRevision);

    const StarRewardClaimResult replay = Claim("chapter", 10, id);
    EXPECT_TRUE(replay.success);
    EXPECT_TRUE(replay.alreadyProcessed);
    EXPECT_EQ(ToJsonText(replay.rewards), ToJsonText(claimed.rewards));
    // The whole stored profile is compared, so a replay may not change a balance, a claim mark or
    // the revision that the first claim raised.
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(after));
    // The milestone is claimed whatever id asks for it next.
    EXPECT_EQ(Claim("chapter", 10, "another-id").errorCode, "already_claimed");
}

TEST_F(StarRewardsTest, HardAndBossMilestonesPayTheirOwnTables) {
    const PlayerProfile before = Profile();
    // Chapter and threshold are the same as in the story claim; the kind selects the other table
    // and the other star count.
    const StarRewardClaimResult hard = Claim("hard_chapter", 10, StarClaimRules::HardChapterRequestId(1, 10));
    ASSERT_TRUE(hard.success) << hard.errorCode;
    EXPECT_TRUE(StarClaimRules::RewardMultisetMatches(Frozen(Chapters::GetHardCampaignRewards(1, 10)), hard.rewards));

    const BossDefinition* golem = BossDatabase::GetById("IceGolem");
    ASSERT_TRUE(golem);
    const StarRewardClaimResult boss = Claim("boss", 5, StarClaimRules::BossRequestId("IceGolem", 5), 0, "IceGolem");
    ASSERT_TRUE(boss.success) << boss.errorCode;
    const auto bossRewards = BossStarRewardManager::GetRewards(golem, 5, BossStarRewardManager::GetMaxStars(golem));
    EXPECT_TRUE(StarClaimRules::RewardMultisetMatches(Frozen(bossRewards), boss.rewards));
    EXPECT_EQ(boss.claimedBossRewards, std::vector<std::string>{PlayerProfile::GetBossStarRewardKey("IceGolem", 5)});
    // The snapshot was taken before both claims, so this sum also relies on the hard milestone at
    // ten stars paying no gold.
    EXPECT_EQ(Profile().gold, before.gold + bossRewards.at(0).amount);  // the first boss milestone is gold
    // The hard claim is recorded under its difficulty tier, apart from the story milestone with
    // the same numbers.
    EXPECT_TRUE(Profile().IsChapterStarRewardClaimed(ContentDifficultyTier::Tier2, 1, 10));
}

TEST_F(StarRewardsTest, RefusesWhatCannotBeClaimedAndChangesNothing) {
    // The kind is case-sensitive, and the threshold must belong to the table of its kind: 5 is a
    // story milestone but not a hard one. Chapter 22 is accepted as a chapter and fails for lack
    // of stars, unlike chapter 12. The last three cases fall short with 12 of 15, 12 of 20 and 5
    // of 10 stars.
    const struct {
        std::string kind;
        int threshold;
        int chapter;
        std::string bossId;
        std::string errorCode;
    } cases[] = {
        {"Chapter", 5, 1, "", "invalid_request"},        {"chapter", 0, 1, "", "invalid_request"},
        {"chapter", 7, 1, "", "invalid_request"},        {"hard_chapter", 5, 1, "", "invalid_request"},
        {"chapter", 10, 12, "", "invalid_chapter"},      {"chapter", 5, 22, "", "not_enough_stars"},
        {"boss", 5, 0, "Nobody", "invalid_boss"},        {"chapter", 15, 1, "", "not_enough_stars"},
        {"hard_chapter", 20, 1, "", "not_enough_stars"}, {"boss", 10, 0, "IceGolem", "not_enough_stars"},
    };
    const PlayerProfile before = Profile();
    int id = 0;
    for (const auto& refused : cases) {
        // The counter is raised before use, so the ids run from refused-1. The eighth case,
        // chapter 1 at 15 stars, gets refused-8, which the end of the test uses again; inserting a
        // case before it shifts that number.
        const StarRewardClaimResult answer =
            Claim(refused.kind, refused.threshold, "refused-" + std::to_string(++id), refused.chapter, refused.bossId);
        EXPECT_FALSE(answer.success) << refused.kind << " " << refused.threshold;
        EXPECT_EQ(answer.errorCode, refused.errorCode) << refused.kind << " " << refused.threshold;
        EXPECT_EQ(answer.threshold, refused.threshold);
        EXPECT_EQ(answer.kind, refused.kind);
    }
    // Twelve stars would be enough for this milestone, so the empty request id is what gets it
    // refused.
    EXPECT_EQ(Claim("chapter", 5, "").errorCode, "invalid_request");
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(before));

    // A refusal is judged again once the stars are there.
    ChangeProfile([](PlayerProfile& profile) { profile.SetStarsForStage("1-5", 3); });
    // Stage 1-5 brings the chapter to 12 + 3 = 15 stars, exactly the threshold.
    EXPECT_TRUE(Claim("chapter", 15, "refused-8").success);
}

}  // namespace
}  // namespace qv::test
