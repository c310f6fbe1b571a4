// The art rules of a relic boss's tier that the boss screens share.
#pragma once

#include "base/color.h"
#include "core/enums.h"
#include "engine/render/sprite.h"

namespace qv::BossCard {

// Opaque; white for a value outside the enumeration.
Color RarityTint(Rarity tier);
// Absent without the sprite set.
Sprite LoadFlagSpriteForTier(Rarity tier);

}  // namespace qv::BossCard
