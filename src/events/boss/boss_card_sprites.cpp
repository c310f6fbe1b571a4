/*
 * Loads the set of flag keys on demand and turns a tier into its flag sprite.
 */
#include "events/boss/boss_card_sprites.h"

#include "base/data_assets.h"
#include "engine/assets/assets.h"

namespace qv {

const BossCardSprites* BossCardSprites::Instance() {
    // Starts null and is tested on each call; initialising it with the load would run once and
    // keep a failure.
    static const BossCardSprites* loaded = nullptr;
    if (!loaded) loaded = DataAssets::Load<BossCardSprites>("UI/BossCardSprites");
    return loaded;
}

Sprite BossCardSprites::GetFlagForRarity(Rarity tier) const {
    switch (tier) {
        case Rarity::Rare: return Assets::LoadSprite(flagBlue);
        case Rarity::Epic: return Assets::LoadSprite(flagPurple);
        case Rarity::Legendary: return Assets::LoadSprite(flagRed);
        default: return Assets::LoadSprite(flagGreen);
    }
}

}  // namespace qv
