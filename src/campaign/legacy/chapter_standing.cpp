/*
 * Works out a player's progress in a chapter, and the texts and star counts that show it.
 * ChapterStanding::Of first asks whether the chapter has difficulty tiers: if so, stages and stars
 * come from the progression rules, otherwise from the profile's own list and the star reward
 * manager. IsChapterOpen makes the same split for unlocking.
 */
#include "campaign/legacy/chapter_standing.h"

#include <fmt/format.h>

#include "base/collections.h"
#include "base/math.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"

namespace qv::legacy {
namespace {

namespace Progression = CampaignDifficultyProgression;

int CountClearedStages(const PlayerProfile& profile, int chapterNumber, int stageCount, bool tiered) {
    int cleared = 0;
    for (int stage = 1; stage <= stageCount; ++stage) {
        cleared += tiered ? Progression::IsStageCompleted(profile, chapterNumber, stage)
                          : Contains(profile.clearedStages, StagePosition{chapterNumber, stage}.Id());
    }
    return cleared;
}

}  // namespace

ChapterStanding ChapterStanding::Of(const ChapterData& chapter, const PlayerProfile* profile) {
    const bool tiered = Progression::SupportsChapter(&chapter);
    // An empty stage list falls back to LastStage. An expected count of 0 would make 0 cleared
    // stages look like a finished chapter.
    ChapterStanding standing{.tier = tiered ? Progression::ActiveTier() : ContentDifficultyTier::Tier1,
                             .expectedStages = chapter.stages.empty() ? Progression::LastStage : Count(chapter.stages),
                             .maxStars = ChapterStarRewardManager::GetMaxStars(&chapter)};
    // Without a profile the totals are still filled in, while cleared stages and earned stars stay
    // 0.
    if (!profile) return standing;
    standing.clearedStages = CountClearedStages(*profile, chapter.chapterNumber, standing.expectedStages, tiered);
    standing.earnedStars =
        tiered ? Progression::CountChapterStars(*profile, standing.tier, chapter.chapterNumber, standing.expectedStages)
               : ChapterStarRewardManager::CountEarnedStars(&chapter, *profile);
    return standing;
}

bool IsChapterOpen(const ChapterData& chapter, const PlayerProfile* profile) {
    const int number = chapter.chapterNumber;
    if (!profile) return number == Progression::FirstChapter;
    if (Progression::SupportsChapter(&chapter)) return Progression::IsChapterUnlocked(*profile, number);
    // Needs all stages of the previous chapter up to LastStage, counted in the untiered list:
    // chapter 12 opens once every stage of 11 is there.
    return number == Progression::FirstChapter ||
           CountClearedStages(*profile, number - 1, Progression::LastStage, false) == Progression::LastStage;
}

std::string ChapterHeading(int chapterNumber, bool hard) {
    return fmt::format("{}{}", hard ? "HARD CHAPTER " : "CHAPTER ", chapterNumber);
}

std::string UnlockHint(int chapterNumber, bool hard) {
    if (!hard) return fmt::format("Clear chapter {} to unlock", chapterNumber - 1);
    // The first hard chapter has no hard one before it, so its hint points to the end of the
    // normal campaign.
    if (chapterNumber <= Progression::FirstChapter) return "Clear Normal 9-10 to unlock Hard Campaign";
    return fmt::format("Clear Hard {}-10 to unlock", chapterNumber - 1);
}

int LitStars(int earned, int maximum, int starsInRow) {
    // Also keeps the division below from meeting a zero maximum.
    if (earned <= 0 || maximum <= 0 || starsInRow <= 0) return 0;
    const float share = static_cast<float>(earned) / static_cast<float>(maximum);
    // For a row of 5, 2 of 30 stars give 0.33, which rounds to 0 and is lifted to 1; 20 of 30 give
    // 3.33 and light 3. Since 29 of 30 round up to 5, a full row does not prove that every star is
    // earned.
    return Clamp(RoundToInt(share * static_cast<float>(starsInRow)), 1, starsInRow);
}

}  // namespace qv::legacy
