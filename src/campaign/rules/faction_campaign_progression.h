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

// How the ascendant chapters reshape their enemies: three of them only at their final stage, the dwarves' at every
// stage, easing from the entry through the middle to the final shape.
inline constexpr float AscendantHumanFinalHpMultiplier = 0.92f;
inline constexpr float AscendantHumanFinalAttackMultiplier = 0.78f;
inline constexpr float AscendantUndeadFinalHpMultiplier = 1.0f;
inline constexpr float AscendantUndeadFinalAttackMultiplier = 1.0f;
inline constexpr float AscendantElvesFinalHpMultiplier = 1.25f;
inline constexpr float AscendantElvesFinalAttackMultiplier = 1.05f;
inline constexpr float AscendantDwarvesEntryHpMultiplier = 0.9f;
inline constexpr float AscendantDwarvesEntryAttackMultiplier = 0.8f;
inline constexpr float AscendantDwarvesMidHpMultiplier = 0.81f;
inline constexpr float AscendantDwarvesMidAttackMultiplier = 0.73f;
inline constexpr float AscendantDwarvesFinalHpMultiplier = 0.72f;
inline constexpr float AscendantDwarvesFinalAttackMultiplier = 0.67f;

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
