// What both generations of the forge's detail panel share: the forge bar's parts, and filling the panel from a relic.
#pragma once

#include <vector>

#include "economy/gear_upgrade_manager.h"
#include "gear/forge/forge_view.h"

namespace qv::Forge {

// What tells one generation's forge bar from the other's, placement aside.
struct ForgeBarLook {
    Color enough;
    Color lacking;
    Sprite goldIcon;
    Color upgradeDisabled;
    Color maxEnabled;
    Color maxDisabled;
};

// Adds the chips and the two buttons to view.forgeBar, for the caller to place.
void BuildForgeBarParts(ForgeView& view, const Sprite& maxFace, const Sprite& upgradeFace);

// The art, names, rarity, level bar, stats and artifact.
void BindRelic(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic,
               Sprite (*statIcon)(GearStatType));
// The chips and the buttons. Answers the materials that have a chip: none at the highest level.
std::vector<GearUpgradeManager::MaterialRequirement> BindForgeBar(ForgeView& view, const PlayerProfile& profile,
                                                                  const OwnedGearData& relic, const ForgeBarLook& look);

}  // namespace qv::Forge
