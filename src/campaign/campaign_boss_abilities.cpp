/*
 * Maps a chapter number from 1 to 9 to a fixed list of boss abilities, built anew on each call.
 */
#include "campaign/campaign_boss_abilities.h"

namespace qv {

std::vector<BossAbilityConfig> CampaignBossAbilities::ForChapter(int chapter) {
    using enum BossAbilityType;
    // An entry that names only a type, such as Enrage, leaves its other values to the defaults of
    // BossAbilityConfig.
    switch (chapter) {
        case 1: return {{Cleave, 3, 3}};
        case 2: return {{Cleave, 3, 2}, {Enrage}};
        case 3: return {{AoE, 4, 3}, {Stun, 5, 4}, {Enrage}};
        case 4: return {{Cleave, 3, 2}, {AoE, 4, 4}, {Enrage}};
        case 5: return {{Cleave, 3, 2}, {Stun, 4, 3}, {Shield}};
        case 6: return {{AoE, 3, 2}, {Cleave, 4, 2}, {Enrage}, {Heal}};
        case 7: return {{Cleave, 3, 2}, {Stun, 4, 3}, {AoE, 5, 4}, {Enrage}};
        case 8: return {{AoE, 3, 2}, {Cleave, 4, 2}, {Stun, 5, 4}, {Enrage}, {Shield}};
        case 9: return {{AoE, 3, 2}, {Cleave, 4, 1}, {Stun, 6, 5}, {Enrage}, {Heal}, {Shield}};
        default: return {};
    }
}

}  // namespace qv
