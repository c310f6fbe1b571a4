// The one relic that belongs to a hero. It is worn in the Weapon slot.
#pragma once

#include <string>
#include "base/record.h"
#include "core/enums.h"
#include "core/profile/profile_records.h"

namespace qv {

struct RelicTemplate {
    static constexpr bool kNamedByKey = true;

    std::string name;  // the asset's name, which owned pieces store as their templateName
    std::string ownerHeroId;
    std::string relicName;
    std::string icon;
    Rarity rarity = Rarity::Epic;
    GearStatType primaryStat = GearStatType::Attack;
    int primaryStatBase = 80;
    GearStatType secondaryStat = GearStatType::HP;
    int secondaryStatBase = 200;

    OwnedGearData CreateInstance() const;

    QV_RECORD(name, ownerHeroId, relicName, icon, rarity, primaryStat, primaryStatBase, secondaryStat,
              secondaryStatBase)
};

}  // namespace qv
