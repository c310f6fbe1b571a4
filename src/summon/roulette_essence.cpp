// The shop in which Orrery Essence is spent.
#include "core/profile/profile_records.h"
#include "summon/roulette_manager.h"

namespace qv {

// Builds the shop's built-in list of five offers, each one item for 20 to 200 essence, which
// stands in whenever the controller holds no offers of its own.
std::vector<OrreryEssenceOffer> RouletteManager::BuildEssenceCatalog() {
    return {
        {"stardust_1", 20, "UpgradeStardust", 1, "1 Stardust"},
        {"tome_uncommon_1", 30, "SkillTomeUncommon", 1, "1 Uncommon Tome"},
        {"tome_rare_1", 50, "SkillTomeRare", 1, "1 Rare Tome"},
        {"tome_epic_1", 100, "SkillTomeEpic", 1, "1 Epic Tome"},
        {"tome_legendary_1", 200, "SkillTomeLegendary", 1, "1 Legendary Tome"},
    };
}

}  // namespace qv
