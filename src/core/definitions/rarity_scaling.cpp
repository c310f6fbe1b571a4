/*
 * Maps a rarity to its stat multiplier; the default serves Uncommon, the 1.0 baseline, and any
 * value not listed.
 */
#include "core/definitions/rarity_scaling.h"

namespace qv {

float RarityScaling::StatMultiplier(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return STAT_MUL_COMMON;
        case Rarity::Rare: return STAT_MUL_RARE;
        case Rarity::Epic: return STAT_MUL_EPIC;
        case Rarity::Legendary: return STAT_MUL_LEGENDARY;
        default: return STAT_MUL_UNCOMMON;
    }
}

}  // namespace qv
