/*
 * Rolls an owned gear piece from a template, copying the fixed traits and giving each piece a new
 * instance id.
 */
#include "core/definitions/gear_template.h"

#include "base/random.h"

namespace qv {

OwnedGearData GearTemplate::CreateRandomInstance() const {
    // The upper bound is passed plus one so that the maximum can be rolled: 10 to 20 passes 10 and
    // 21.
    return {.instanceId = OwnedGearData::NewInstanceId(),
            .templateName = name,
            .slot = slot,
            .rarity = rarity,
            .primaryStat = primaryStat,
            .primaryValue = Random::Range(primaryStatMin, primaryStatMax + 1),
            .hasSecondaryStat = hasSecondaryStat,
            .secondaryStat = secondaryStat,
            .secondaryValue = hasSecondaryStat ? Random::Range(secondaryStatMin, secondaryStatMax + 1) : 0};
}

}  // namespace qv
