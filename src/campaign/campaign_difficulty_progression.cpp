/*
 * Works out what is unlocked from the stars and clears in the profile, and stores nothing itself.
 * A tier, chapter and stage become a key, the key gives stars, any star means completed, and
 * completed stages open the next stage or chapter. A bad position or an unplayable tier yields an
 * empty key, which counts as zero stars, so such requests end as "not completed" without an error.
 */
#include "campaign/campaign_difficulty_progression.h"

#include "base/math.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/content_difficulty_tier_contract.h"
#include "core/profile/player_profile.h"

namespace qv::CampaignDifficultyProgression {
namespace {

constexpr int kMaxStars = 3;

bool IsStoryChapter(int chapter) { return chapter >= FirstChapter && chapter <= LastChapter; }

std::string CampaignKey(ContentDifficultyTier tier, std::string_view normalKey) {
    return ContentDifficultyTierContract::TryBuildPlayableProgressionKey(TieredContentMode::Campaign, tier, normalKey)
        .value_or("");
}

}  // namespace

bool SupportsChapter(const ChapterData* chapter) {
    // The number is not enough: a faction or dungeon chapter numbered 1 to 9 is still refused.
    return chapter && IsStoryChapter(chapter->chapterNumber) && !chapter->restrictToFaction &&
           !DungeonWeeklyRotation::IsDungeonChapter(chapter);
}

// The constant serves directly as the key, so the answer does not depend on the selected tier.
bool IsHardUnlocked(const PlayerProfile& profile) { return GetStarsForKey(profile, NormalUnlockStageId) > 0; }

bool CanSelect(const PlayerProfile& profile, ContentDifficultyTier tier) {
    return ContentDifficultyTierContract::IsPlayable(TieredContentMode::Campaign, tier) &&
           (tier == ContentDifficultyTier::Tier1 || IsHardUnlocked(profile));
}

ContentDifficultyTier ActiveTier() { return CampaignContext::SelectedDifficultyTier(); }
// Looks at the tier alone, while CampaignContext::IsHardCampaign also wants a chapter that
// supports it.
bool IsHardActive() { return ActiveTier() == ContentDifficultyTier::Tier2; }

bool IsCanonicalChapterStage(int chapter, int stage) {
    return IsStoryChapter(chapter) && stage >= FirstStage && stage <= LastStage;
}

std::string GetStageKey(ContentDifficultyTier tier, int chapter, int stage) {
    // Checked before the key is built, so chapter 10 or stage 11 never reaches the profile.
    if (!IsCanonicalChapterStage(chapter, stage)) return {};
    return CampaignKey(tier, StagePosition{chapter, stage}.Id());
}

std::string GetStageKey(int chapter, int stage) { return GetStageKey(ActiveTier(), chapter, stage); }

bool IsStageCompleted(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stage) {
    // Safe for clears without a star record too, because GetStarsForKey never returns 0 for a
    // cleared stage.
    return GetStars(profile, tier, chapter, stage) > 0;
}

bool IsStageCompleted(const PlayerProfile& profile, int chapter, int stage) {
    return IsStageCompleted(profile, ActiveTier(), chapter, stage);
}

int GetStars(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stage) {
    return GetStarsForKey(profile, GetStageKey(tier, chapter, stage));
}

int GetStars(const PlayerProfile& profile, int chapter, int stage) {
    return GetStars(profile, ActiveTier(), chapter, stage);
}

int GetStarsForKey(const PlayerProfile& profile, std::string_view stageKey) {
    if (stageKey.empty()) return 0;
    const int recorded = profile.GetStarsForStage(stageKey);
    if (recorded < 1) return profile.IsStageCleared(stageKey) ? kMaxStars : 0;
    // A larger record is capped, so 5 reads as 3 and chapter totals stay within 3 per stage.
    return std::min(recorded, kMaxStars);
}

bool IsChapterUnlocked(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter) {
    if (!IsStoryChapter(chapter) || !CanSelect(profile, tier)) return false;
    // Chapter 4 opens with stage 10 of chapter 3 on the same tier; normal clears do not open hard
    // chapters beyond the first.
    return chapter == FirstChapter || IsStageCompleted(profile, tier, chapter - 1, LastStage);
}

bool IsChapterUnlocked(const PlayerProfile& profile, int chapter) {
    return IsChapterUnlocked(profile, ActiveTier(), chapter);
}

// Outside the story chapters the first stage already has no stars, so the answer is false.
bool IsChapterCleared(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter) {
    for (int stage = FirstStage; stage <= LastStage; ++stage) {
        if (!IsStageCompleted(profile, tier, chapter, stage)) return false;
    }
    return true;
}

bool IsStageUnlocked(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stage) {
    if (!IsCanonicalChapterStage(chapter, stage) || !IsChapterUnlocked(profile, tier, chapter)) return false;
    // Only the stage just before is looked at: stage 5 needs stage 4 on the same tier.
    return stage == FirstStage || IsStageCompleted(profile, tier, chapter, stage - 1);
}

int CountChapterStars(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stageCount) {
    int stars = 0;
    // The clamp keeps at least one stage: a count of 0 still adds up stage 1, and 12 stops at 10.
    // The highest total is 30.
    for (int stage = FirstStage; stage <= Clamp(stageCount, FirstStage, LastStage); ++stage) {
        stars += GetStars(profile, tier, chapter, stage);
    }
    return stars;
}

std::string GetChapterRewardClaimKey(ContentDifficultyTier tier, int chapter, int threshold) {
    // Chapter 3 at threshold 15 starts as "chapter:3:15", which the tier contract turns into the
    // final key. Neither number is range-checked here.
    return CampaignKey(tier, fmt::format("chapter:{}:{}", chapter, threshold));
}

std::string BuildBattleStageId(ContentDifficultyTier tier, int chapter, int stage) {
    if (!IsCanonicalChapterStage(chapter, stage)) return {};
    // Tier2 with chapter 3, stage 4 gives "Hard_3-4"; any other tier gives the bare id. This is
    // not the profile key, which comes from GetStageKey.
    const std::string_view prefix = tier == ContentDifficultyTier::Tier2 ? HardBattleStagePrefix : "";
    return std::string(prefix) + StagePosition{chapter, stage}.Id();
}

// Reverses BuildBattleStageId for hard ids only: "Hard_9-10" gives chapter 9, stage 10. A bare
// "9-10" has no prefix and "Hard_10-1" is out of range, so both give nothing.
std::optional<StagePosition> TryParseHardBattleStageId(std::string_view battleStageId) {
    if (!battleStageId.starts_with(HardBattleStagePrefix)) return std::nullopt;
    const auto position = StagePosition::Parse(battleStageId.substr(HardBattleStagePrefix.size()));
    if (!position || !IsCanonicalChapterStage(position->chapter, position->stage)) return std::nullopt;
    return position;
}

}  // namespace qv::CampaignDifficultyProgression
