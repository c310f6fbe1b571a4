// Maps the ten stages of a hard dungeon onto the hard campaign's curves. Any other stage has no anchor and answers 0.
#pragma once

#include <optional>
#include "core/enums.h"
#include "core/power/content_balance_anchor.h"

namespace qv {

struct ChapterData;

class HardDungeonBalance {
public:
    // Sizes the anchor table and also marks the stage whose pressure depends on the weekly
    // element, so changing it affects both.
    static constexpr int StageCount = 10;
    static constexpr const char* BalanceRevision = "dungeon-hard-2026-09-01-v4";
    // Below 1 eases the encounter, here by 4 percent, and above 1 hardens it. Stages without a
    // constant use 1.
    static constexpr float StageOnePressureMultiplier = 0.96f;
    static constexpr float StageFourPressureMultiplier = 1.105f;
    static constexpr float StageEightPressureMultiplier = 1.12f;
    static constexpr float StageTenFirePressureMultiplier = 1.003f;
    static constexpr float StageTenWindPressureMultiplier = 1.006f;

    static bool SupportsChapter(const ChapterData* chapter);
    static std::optional<ContentBalanceAnchor> TryResolveAnchor(int presentationStage);
    // Gives no anchor when the chapter is not a supported hard dungeon, even if the stage number
    // is valid.
    static std::optional<ContentBalanceAnchor> TryResolveAnchor(const ChapterData* chapter, int presentationStage);

    static int ComputeRecommendedPower(int presentationStage);
    static int ComputeGoldReward(int presentationStage);
    static int ComputeXpReward(int presentationStage);
    static int RecommendedHeroLevel(int presentationStage);
    static int RecommendedGearLevel(int presentationStage);
    // Knows nothing of the element, so it answers 1 for stage 10. Use the overload below when the
    // week's element is known.
    static float EncounterPressureMultiplier(int presentationStage);
    static float EncounterPressureMultiplier(int presentationStage, Element weeklyElement);
};

}  // namespace qv
