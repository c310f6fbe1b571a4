// The faction campaigns: each faction has a core chapter and, after it, an ascendant one. Their stages borrow their
// balance from the story campaign.
#pragma once

#include <optional>
#include <string>

#include "core/enums.h"
#include "core/power/content_balance_anchor.h"

namespace qv {

struct PlayerProfile;
struct StageData;

namespace FactionCampaignProgression {

inline constexpr int CoreHumanChapter = 21;
inline constexpr int CoreUndeadChapter = 22;
inline constexpr int CoreElvesChapter = 23;
inline constexpr int CoreDwarvesChapter = 24;
inline constexpr int AscendantHumanChapter = 25;
inline constexpr int AscendantUndeadChapter = 26;
inline constexpr int AscendantElvesChapter = 27;
inline constexpr int AscendantDwarvesChapter = 28;
inline constexpr int StagesPerArea = 10;
inline constexpr int AreaCount = 2;

struct BalanceAnchor {
    ContentBalanceAnchor anchor;
    bool usesHardCampaignBalance = false;
};

// What the battle multiplies an ascendant stage's enemies by.
struct EncounterShape {
    float hpMultiplier = 1;
    float attackMultiplier = 1;
};

// The story stage that opens the faction campaigns is among the confirmed clears.
bool HasTrustedMainCampaignUnlock(const PlayerProfile& profile);

bool IsFactionChapter(int chapter);
bool IsCoreChapter(int chapter);
bool IsAscendantChapter(int chapter);
bool IsFactionStage(int chapter, int stage);
// 1 for a core chapter, 2 for an ascendant one, otherwise 0.
int AreaForChapter(int chapter);
std::optional<int> TryGetCoreChapter(int chapter);
std::optional<int> TryGetAscendantChapter(int chapter);
// The same faction's next (direction above 0) or previous (below 0) area.
std::optional<int> TryGetSiblingChapter(int chapter, int direction);
std::optional<HeroFactionGroup> TryGetRequiredFaction(int chapter);

bool IsStageCleared(const PlayerProfile& profile, int chapter, int stage);
bool IsAreaUnlocked(const PlayerProfile& profile, int chapter);
bool IsStageUnlocked(const PlayerProfile& profile, int chapter, int stage);

std::optional<BalanceAnchor> TryResolveBalanceAnchor(int chapter, int stage);
int ComputeRecommendedPower(int chapter, int stage);
EncounterShape ResolveAscendantEncounterShape(int chapter, int stage);
// The story stage whose enemies an ascendant stage fields; null for any other stage.
const StageData* ResolveAscendantEncounterStage(int chapter, int stage);
// Empty for a number that is no faction chapter.
std::string ChapterAssetPath(int chapter);

}  // namespace FactionCampaignProgression
}  // namespace qv
