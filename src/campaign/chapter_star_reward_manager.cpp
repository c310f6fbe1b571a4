// Which milestones a chapter has, and which of them the player may claim.
#include "campaign/chapter_star_reward_manager.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"

namespace qv::ChapterStarRewardManager {
namespace {

constexpr int kUsualStageCount = 10;
// The milestones of the dungeons and of the hard tier.
constexpr std::array kSparseMilestones{10, 20, 30};

int StageCount(const ChapterData* chapter) {
    return chapter && !chapter->stages.empty() ? Count(chapter->stages) : kUsualStageCount;
}

bool IsHard(const ChapterData* chapter, ContentDifficultyTier tier) {
    return tier == ContentDifficultyTier::Tier2 && CampaignDifficultyProgression::SupportsChapter(chapter);
}

bool HasMilestones(const ChapterData* chapter, ContentDifficultyTier tier) {
    return tier == ContentDifficultyTier::Tier1 ? SupportsChapterStarRewards(chapter) : IsHard(chapter, tier);
}

bool ServerConfirmsDungeonStars(const ChapterData& dungeon, const PlayerProfile& profile, int threshold) {
    const int stars = dungeon.chapterNumber == DungeonChapterNumber ? profile.trustedDungeonStars
                                                                    : profile.trustedSunkenSunDungeonStars;
    return profile.trustedDungeonProgressWeek >= 0 && Contains(kSparseMilestones, threshold) && stars >= threshold;
}

const std::vector<const ChapterData*>& CampaignChapters() {
    static const std::vector<const ChapterData*> chapters = [] {
        std::vector<const ChapterData*> loaded;
        for (int number = FirstMainCampaignChapter; number <= LastMainCampaignChapter; ++number) {
            if (const ChapterData* chapter = ChapterData::LoadStory(number)) loaded.push_back(chapter);
        }
        return loaded;
    }();
    return chapters;
}

}  // namespace

bool SupportsChapterStarRewards(const ChapterData* chapter) {
    return chapter && SupportsChapterStarRewards(chapter->chapterNumber);
}

int MaxStarsForStages(int stageCount) {
    return std::max(StarsPerStage * (stageCount > 0 ? stageCount : kUsualStageCount), MilestoneStep);
}

std::vector<int> MilestonesUpTo(int maxStars) {
    std::vector<int> milestones;
    for (int stars = MilestoneStep; stars < maxStars; stars += MilestoneStep) milestones.push_back(stars);
    milestones.push_back(maxStars);
    return milestones;
}

int GetMaxStars(const ChapterData* chapter) { return MaxStarsForStages(StageCount(chapter)); }

int CountEarnedStars(const ChapterData* chapter, const PlayerProfile& profile, ContentDifficultyTier tier) {
    if (!chapter) return 0;
    if (IsHard(chapter, tier)) {
        return CampaignDifficultyProgression::CountChapterStars(profile, tier, chapter->chapterNumber,
                                                                StageCount(chapter));
    }
    int stars = 0;
    for (int stage = 1; stage <= StageCount(chapter); ++stage) {
        stars +=
            CampaignDifficultyProgression::GetStarsForKey(profile, StagePosition{chapter->chapterNumber, stage}.Id());
    }
    return stars;
}

std::vector<int> GetMilestones(const ChapterData* chapter, ContentDifficultyTier tier) {
    if (!SupportsChapterStarRewards(chapter)) return {};
    if (IsHard(chapter, tier) || DungeonWeeklyRotation::IsDungeonChapter(chapter)) {
        return {kSparseMilestones.begin(), kSparseMilestones.end()};
    }
    return MilestonesUpTo(GetMaxStars(chapter));
}

bool HasClaimableReward(const ChapterData* chapter, const PlayerProfile& profile, ContentDifficultyTier tier) {
    if (!HasMilestones(chapter, tier)) return false;
    const int earned = CountEarnedStars(chapter, profile, tier);
    return AnyOf(GetMilestones(chapter, tier), [&](int threshold) {
        return earned >= threshold && !profile.IsChapterStarRewardClaimed(tier, chapter->chapterNumber, threshold);
    });
}

bool HasAnyClaimableCampaignReward(const PlayerProfile& profile) {
    const bool hardUnlocked = CampaignDifficultyProgression::IsHardUnlocked(profile);
    return AnyOf(CampaignChapters(), [&](const ChapterData* chapter) {
        return HasClaimableReward(chapter, profile) ||
               (hardUnlocked && HasClaimableReward(chapter, profile, ContentDifficultyTier::Tier2));
    });
}

bool CanClaim(const ChapterData* chapter, const PlayerProfile& profile, int threshold, ContentDifficultyTier tier) {
    if (!HasMilestones(chapter, tier)) return false;
    if (profile.IsChapterStarRewardClaimed(tier, chapter->chapterNumber, threshold)) return false;
    if (IsHard(chapter, tier) && !Contains(kSparseMilestones, threshold)) return false;
    if (DungeonWeeklyRotation::IsDungeonChapter(chapter) && GameServices::IsOnline()) {
        return ServerConfirmsDungeonStars(*chapter, profile, threshold);
    }
    return CountEarnedStars(chapter, profile, tier) >= threshold;
}

}  // namespace qv::ChapterStarRewardManager
