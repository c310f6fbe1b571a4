/*
 * Makes a new owned piece from a relic template, with its own instance id and the base values as
 * its stats.
 */
#include "core/definitions/relic_template.h"

namespace qv {

// Stores name and not relicName, because RelicDatabase::GetByName searches by name.
OwnedGearData RelicTemplate::CreateInstance() const {
    return {.instanceId = OwnedGearData::NewInstanceId(),
            .templateName = name,
            .slot = GearSlot::Weapon,
            .rarity = rarity,
            .primaryStat = primaryStat,
            .primaryValue = primaryStatBase,
            .hasSecondaryStat = true,
            .secondaryStat = secondaryStat,
            .secondaryValue = secondaryStatBase};
}

}  // namespace qv
