// A kind of gear piece, with the ranges that its stats are rolled from.
#pragma once

#include <string>
#include "base/record.h"
#include "core/enums.h"
#include "core/profile/profile_records.h"

namespace qv {

struct GearTemplate {
    static constexpr bool kNamedByKey = true;

    std::string name;  // the asset's name, which owned pieces store as their templateName
    GearSlot slot = GearSlot::Weapon;
    Rarity rarity = Rarity::Common;
    std::string gearName;
    std::string icon;
    bool bossArtifact = false;
    GearStatType primaryStat = GearStatType::Attack;
    int primaryStatMin = 10;
    int primaryStatMax = 20;
    bool hasSecondaryStat = false;
    GearStatType secondaryStat = GearStatType::Attack;
    int secondaryStatMin = 5;
    int secondaryStatMax = 10;

    OwnedGearData CreateRandomInstance() const;

    QV_RECORD(name, slot, rarity, gearName, icon, bossArtifact, primaryStat, primaryStatMin, primaryStatMax,
              hasSecondaryStat, secondaryStat, secondaryStatMin, secondaryStatMax)
};

}  // namespace qv
