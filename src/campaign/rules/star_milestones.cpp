// Which milestones a chapter has, and the stars that count towards them.
#include "campaign/rules/star_milestones.h"

#include <array>

#include "base/collections.h"
#include "base/math.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/player_profile.h"

namespace qv::ChapterStarRewardManager {
namespace {

// The count assumed for a chapter that is null or lists no stages, and for a stage count of zero
// or less.
constexpr int kUsualStageCount = 10;
// The milestones of the dungeons and of the hard tier.
constexpr std::array kSparseMilestones{10, 20, 30};

int StageCount(const ChapterData* chapter) {
    return chapter && !chapter->stages.empty() ? Count(chapter->stages) : kUsualStageCount;
}

}  // namespace

bool IsHard(const ChapterData* chapter, ContentDifficultyTier tier) {
    return tier == ContentDifficultyTier::Tier2 && CampaignDifficultyProgression::SupportsChapter(chapter);
}

bool SupportsChapterStarRewards(const ChapterData* chapter) {
    return chapter && SupportsChapterStarRewards(chapter->chapterNumber);
}

// Ten stages give 30 stars, and so does a count of zero or less. The result is at least one step,
// so MilestonesUpTo gets 5 or more from here.
int MaxStarsForStages(int stageCount) {
    return std::max(StarsPerStage * (stageCount > 0 ? stageCount : kUsualStageCount), MilestoneStep);
}

std::vector<int> MilestonesUpTo(int maxStars) {
    std::vector<int> milestones;
    // The loop stops short of the maximum so that it is added just once: 30 gives 5, 10, 15, 20,
    // 25, 30, while 36 gives 5 to 35 in fives and then 36.
    for (int stars = MilestoneStep; stars < maxStars; stars += MilestoneStep) milestones.push_back(stars);
    milestones.push_back(maxStars);
    return milestones;
}

int GetMaxStars(const ChapterData* chapter) { return MaxStarsForStages(StageCount(chapter)); }

int CountEarnedStars(const ChapterData* chapter, const PlayerProfile& profile, ContentDifficultyTier tier) {
    if (!chapter) return 0;
    // A Tier2 request for a chapter without a hard tier falls through to the ordinary stage keys
    // below.
    if (IsHard(chapter, tier)) {
        return CampaignDifficultyProgression::CountChapterStars(profile, tier, chapter->chapterNumber,
                                                                StageCount(chapter));
    }
    int stars = 0;
    // Stages count from 1, and the Id of each position is the key its stars are looked up by.
    for (int stage = 1; stage <= StageCount(chapter); ++stage) {
        stars +=
            CampaignDifficultyProgression::GetStarsForKey(profile, StagePosition{chapter->chapterNumber, stage}.Id());
    }
    return stars;
}

std::vector<int> GetMilestones(const ChapterData* chapter, ContentDifficultyTier tier) {
    if (!SupportsChapterStarRewards(chapter)) return {};
    // These milestones are fixed whatever the number of stages, whereas the others follow from
    // GetMaxStars.
    if (IsHard(chapter, tier) || DungeonWeeklyRotation::IsDungeonChapter(chapter)) {
        return {kSparseMilestones.begin(), kSparseMilestones.end()};
    }
    return MilestonesUpTo(GetMaxStars(chapter));
}

void Credit(PlayerProfile& profile, const ChapterStarReward& reward) {
    switch (reward.type) {
        case ChapterStarRewardType::Gold: profile.gold += reward.amount; break;
        case ChapterStarRewardType::Gems: profile.gems += reward.amount; break;
        case ChapterStarRewardType::Item: profile.AddItem(reward.id, reward.amount); break;
        case ChapterStarRewardType::HeroShards: profile.AddShards(reward.id, reward.amount); break;
        case ChapterStarRewardType::Energy: profile.energy = SaturatingAdd(profile.energy, reward.amount); break;
    }
}

void Pay(PlayerProfile& profile, const ChapterStarReward& reward) {
    // A reward of zero or less is dropped here, because Credit would subtract a negative amount of
    // gold or gems.
    if (reward.amount < 1) return;
    Credit(profile, reward);
    // The unlock is tried after Credit so that the shards just added count towards it.
    if (reward.type == ChapterStarRewardType::HeroShards) profile.TryUnlockHeroFromShards(reward.id);
}

}  // namespace qv::ChapterStarRewardManager
