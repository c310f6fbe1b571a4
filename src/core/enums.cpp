/*
 * Places Uncommon between Common and Rare, although its enum value comes last; unlisted values
 * rank 0 like Common.
 */
#include "core/enums.h"

namespace qv {

int RarityRank(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return 1;
        case Rarity::Rare: return 2;
        case Rarity::Epic: return 3;
        case Rarity::Legendary: return 4;
        default: return 0;
    }
}

}  // namespace qv
