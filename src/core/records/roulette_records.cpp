/*
 * Turns a spin result into one list of pulls. It copies the first non-empty list of rewards,
 * results and pulls, never merging them, and otherwise builds a single pull from the flat fields,
 * or returns nothing when heroId is empty.
 */
#include "core/records/roulette_records.h"

namespace qv {

std::vector<RoulettePullReward> RouletteSpinResult::Pulls() const {
    for (const auto* list : {&rewards, &results, &pulls}) {
        if (!list->empty()) return *list;
    }
    if (heroId.empty()) return {};
    return {{.heroId = heroId,
             .heroName = heroName,
             .rarity = rarity,
             .segmentIndex = segmentIndex,
             .shardsAwarded = shardsAwarded,
             .nominalShards = nominalShards,
             .shardsOffered = shardsOffered,
             .essenceAwarded = essenceAwarded,
             .convertedToOrreryEssence = convertedToOrreryEssence,
             .shardsNeededAfter = shardsNeededAfter,
             .shardBalance = shardBalance,
             .isNewUnlock = isNewUnlock,
             .instanceId = instanceId}};
}

}  // namespace qv
