/*
 * Maps a boss's tier to the tint and flag sprite that stand for it.
 */
#include "events/boss/boss_card.h"

#include "events/boss/boss_card_sprites.h"

namespace qv::BossCard {

Color RarityTint(Rarity tier) {
    switch (tier) {
        case Rarity::Common: return {0.85f, 0.85f, 0.85f, 1};
        case Rarity::Rare: return {0.33f, 0.66f, 1.0f, 1};
        case Rarity::Epic: return {0.61f, 0.33f, 0.88f, 1};
        case Rarity::Legendary: return {1.0f, 0.82f, 0.38f, 1};
        case Rarity::Uncommon: return {0.3f, 0.85f, 0.4f, 1};
    }
    // With no default label in the switch, a compiler can warn about an enumerator that has no
    // colour.
    return {1, 1, 1, 1};
}

Sprite LoadFlagSpriteForTier(Rarity tier) {
    const BossCardSprites* sprites = BossCardSprites::Instance();
    return sprites ? sprites->GetFlagForRarity(tier) : Sprite{};
}

}  // namespace qv::BossCard
