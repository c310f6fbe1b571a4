// The yardsticks by which heroes of each rarity are authored. The stat formulas do not apply them.
#pragma once

#include "core/enums.h"

namespace qv {

// Constants in groups, with one value per rarity in each. Only the stat multipliers have a lookup
// by rarity; the other groups are read by name.
class RarityScaling {
public:
    // Relative to Uncommon: a stat of 100 there corresponds to 92 for Common and 135 for
    // Legendary.
    static constexpr float STAT_MUL_COMMON = 0.92f;
    static constexpr float STAT_MUL_UNCOMMON = 1.0f;
    static constexpr float STAT_MUL_RARE = 1.1f;
    static constexpr float STAT_MUL_EPIC = 1.22f;
    static constexpr float STAT_MUL_LEGENDARY = 1.35f;

    // Uncommon and Rare share the same count, so this group does not tell them apart.
    static constexpr int EFFECT_COUNT_COMMON = 1;
    static constexpr int EFFECT_COUNT_UNCOMMON = 3;
    static constexpr int EFFECT_COUNT_RARE = 3;
    static constexpr int EFFECT_COUNT_EPIC = 4;
    static constexpr int EFFECT_COUNT_LEGENDARY = 5;

    // There is no Common value here or in the two groups below, so code that picks by rarity must
    // settle that case itself.
    static constexpr float ACTIVE_DMG_UNCOMMON = 1.2f;
    static constexpr float ACTIVE_DMG_RARE = 1.6f;
    static constexpr float ACTIVE_DMG_EPIC = 1.7f;
    static constexpr float ACTIVE_DMG_LEGENDARY = 1.9f;

    // Rises by 0.05 per rarity and stays below ACTIVE_DMG of the same rarity.
    static constexpr float ULT_AOE_DMG_UNCOMMON = 0.85f;
    static constexpr float ULT_AOE_DMG_RARE = 0.9f;
    static constexpr float ULT_AOE_DMG_EPIC = 0.95f;
    static constexpr float ULT_AOE_DMG_LEGENDARY = 1.0f;

    static constexpr float EFFECT_MAG_UNCOMMON = 0.3f;
    static constexpr float EFFECT_MAG_RARE = 0.35f;
    static constexpr float EFFECT_MAG_EPIC = 0.4f;
    static constexpr float EFFECT_MAG_LEGENDARY = 0.45f;

    static float StatMultiplier(Rarity rarity);
};

}  // namespace qv
