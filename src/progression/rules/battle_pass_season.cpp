/*
 * Answers questions about a season's tiers by scanning the list, so no answer relies on the tiers
 * being sorted.
 */
#include "progression/rules/battle_pass_season.h"

#include <algorithm>

namespace qv {

int BattlePassData::MaxXp() const {
    int most = 0;
    for (const BattlePassTier& tier : tiers) most = std::max(most, tier.xpRequired);
    return most;
}

// With tier 1 at 100 and tier 2 at 250, 249 experience gives 1 and 250 gives 2.
int BattlePassData::CurrentTierForXp(int xp) const {
    int current = 0;
    for (const BattlePassTier& tier : tiers) {
        if (tier.xpRequired <= xp) current = std::max(current, tier.tierNumber);
    }
    return current;
}

// The first match wins; the pointer leads into `tiers`, so changing that vector can invalidate it.
const BattlePassTier* BattlePassData::TierByNumber(int tierNumber) const {
    for (const BattlePassTier& tier : tiers) {
        if (tier.tierNumber == tierNumber) return &tier;
    }
    return nullptr;
}

}  // namespace qv
