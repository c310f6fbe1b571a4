// The stage map's advice: which weapons a chapter calls for, and where to farm them.
#pragma once

#include <array>
#include <string>
#include "core/enums.h"

namespace qv {

class ProgressionAdvisor {
public:
    static constexpr std::array WallChapters{4, 6, 8};
    static constexpr float WallMultiplier = 1.4f;
    static constexpr float EARLY_BASELINE_MULTIPLIER = 1.25f;

    static float GetWallMultiplier(int chapter);
    static Rarity GetRecommendedWeaponTier(int chapter);
    static int GetRecommendedWeaponLevel(int chapter);
    static std::string GetRecommendedBoss(int chapter);
    static std::string GetProgressionHint(int chapter);
    static bool IsUnderPowered(int playerPower, int recommendedPower);
    // Whether the current player lacks a weapon of the recommended rarity.
    static bool HasWeaponTierGap(int chapter);
};

}  // namespace qv
