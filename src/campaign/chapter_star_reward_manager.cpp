// Which star milestones the player may claim now.
#include "campaign/chapter_star_reward_manager.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"

namespace qv::ChapterStarRewardManager {
namespace {

// The milestones of the dungeons and of the hard tier.
constexpr std::array kSparseMilestones{10, 20, 30};

// Both public checks below call this before they dereference the chapter, so it has to be false
// for a null one.
bool HasMilestones(const ChapterData* chapter, ContentDifficultyTier tier) {
    return tier == ContentDifficultyTier::Tier1 ? SupportsChapterStarRewards(chapter) : IsHard(chapter, tier);
}

// A week below 0 means that the server has reported no progress yet, and then nothing is
// confirmed. With week 57 and 20 stars, thresholds 10 and 20 pass and 30 does not.
bool ServerConfirmsDungeonStars(const ChapterData& dungeon, const PlayerProfile& profile, int threshold) {
    const int stars = dungeon.chapterNumber == DungeonChapterNumber ? profile.trustedDungeonStars
                                                                    : profile.trustedSunkenSunDungeonStars;
    return profile.trustedDungeonProgressWeek >= 0 && Contains(kSparseMilestones, threshold) && stars >= threshold;
}

// Built on the first call and kept for the rest of the run. A chapter that does not load is left
// out, so callers never meet a null entry, but it is not tried again later.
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

// One reached and unclaimed milestone is enough. On the hard tier, 20 stars with only 10 claimed
// gives true; once 20 is claimed too, the answer is false until 30 stars.
bool HasClaimableReward(const ChapterData* chapter, const PlayerProfile& profile, ContentDifficultyTier tier) {
    if (!HasMilestones(chapter, tier)) return false;
    const int earned = CountEarnedStars(chapter, profile, tier);
    return AnyOf(GetMilestones(chapter, tier), [&](int threshold) {
        return earned >= threshold && !profile.IsChapterStarRewardClaimed(tier, chapter->chapterNumber, threshold);
    });
}

// Looks at the main campaign only, so dungeon and faction milestones do not count here. The hard
// tier is considered only once it is unlocked.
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
    // Without this, any number no higher than the hard stars earned would pass the last
    // comparison, such as 7 with 12 stars.
    if (IsHard(chapter, tier) && !Contains(kSparseMilestones, threshold)) return false;
    // Returns the server's verdict outright, so stars that only this device has counted cannot
    // open a dungeon milestone while online.
    if (DungeonWeeklyRotation::IsDungeonChapter(chapter) && GameServices::IsOnline()) {
        return ServerConfirmsDungeonStars(*chapter, profile, threshold);
    }
    return CountEarnedStars(chapter, profile, tier) >= threshold;
}

}  // namespace qv::ChapterStarRewardManager
