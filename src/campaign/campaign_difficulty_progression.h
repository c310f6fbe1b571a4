// The story campaign on its two tiers: stage keys and ids, stars, and what is unlocked.
// An overload without a tier uses the one selected in CampaignContext. An empty key or id means "no such stage".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "campaign/rules/stage_position.h"
#include "core/enums.h"

namespace qv {

struct ChapterData;
struct PlayerProfile;

namespace CampaignDifficultyProgression {

inline constexpr int FirstChapter = 1;
inline constexpr int LastChapter = 9;
inline constexpr int FirstStage = 1;
inline constexpr int LastStage = 10;
inline constexpr std::string_view NormalUnlockStageId = "9-10";
inline constexpr std::string_view HardBattleStagePrefix = "Hard_";

// Whether the chapter has a hard tier.
bool SupportsChapter(const ChapterData* chapter);
bool IsHardUnlocked(const PlayerProfile& profile);
bool CanSelect(const PlayerProfile& profile, ContentDifficultyTier tier);
ContentDifficultyTier ActiveTier();
bool IsHardActive();
bool IsCanonicalChapterStage(int chapter, int stage);

// The key under which the profile keeps the stage's clear and stars.
std::string GetStageKey(ContentDifficultyTier tier, int chapter, int stage);
std::string GetStageKey(int chapter, int stage);
bool IsStageCompleted(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stage);
bool IsStageCompleted(const PlayerProfile& profile, int chapter, int stage);
int GetStars(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stage);
int GetStars(const PlayerProfile& profile, int chapter, int stage);
// 0 to 3, for a stage of any mode. A stage that is cleared but has no star record counts as 3.
int GetStarsForKey(const PlayerProfile& profile, std::string_view stageKey);

bool IsChapterUnlocked(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter);
bool IsChapterUnlocked(const PlayerProfile& profile, int chapter);
bool IsChapterCleared(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter);
bool IsStageUnlocked(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stage);
int CountChapterStars(const PlayerProfile& profile, ContentDifficultyTier tier, int chapter, int stageCount);
std::string GetChapterRewardClaimKey(ContentDifficultyTier tier, int chapter, int threshold);

// The id that a battle, its request and its result carry.
std::string BuildBattleStageId(ContentDifficultyTier tier, int chapter, int stage);
std::optional<StagePosition> TryParseHardBattleStageId(std::string_view battleStageId);

}  // namespace CampaignDifficultyProgression

// A development override that the map screens consult before they apply a lock.
namespace DevStageUnlock {
constexpr bool All() { return false; }
}  // namespace DevStageUnlock

}  // namespace qv
