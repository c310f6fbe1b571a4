// A kind of inventory item: a tome, a material, a shard, a token or a chest.
#pragma once

#include <string>
#include "base/record.h"
#include "core/enums.h"

namespace qv {

struct ItemData {
    static constexpr bool kNamedByKey = true;

    std::string name;  // the asset's name
    ItemCategory type = ItemCategory::SkillTomeUncommon;
    std::string itemName = "Skill Tome";
    std::string description = "Used to upgrade hero skills";
    std::string icon;
    Rarity rarity = Rarity::Common;
    int chestRewardGold = 0;
    int chestRewardGems = 0;
    std::string chestRewardItemKey;
    int chestRewardItemAmount = 0;

    QV_RECORD(name, type, itemName, description, icon, rarity, chestRewardGold, chestRewardGems, chestRewardItemKey,
              chestRewardItemAmount)
};

}  // namespace qv
