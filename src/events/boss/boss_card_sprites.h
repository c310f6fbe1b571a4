// The flags that name a relic boss's tier (assets/data/UI/BossCardSprites.json), as catalogue keys.
#pragma once

#include <string>

#include "base/record.h"
#include "core/enums.h"
#include "engine/render/sprite.h"

namespace qv {

struct BossCardSprites {
    std::string flagGreen, flagBlue, flagPurple, flagRed;
    QV_RECORD(flagGreen, flagBlue, flagPurple, flagRed)

    // Null while the file cannot be read; every call tries it again.
    static const BossCardSprites* Instance();
    // Rare blue, Epic purple, Legendary red, every other tier green. Absent when the key is empty.
    Sprite GetFlagForRarity(Rarity tier) const;
};

}  // namespace qv
