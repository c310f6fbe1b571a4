// The GEAR tab of the hero's page: the relic and five pieces of armour, each opening its upgrade.
#pragma once

#include <array>
#include <string>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

class HeroDetailPanel;
struct OwnedGearData;

namespace GearTab {

inline constexpr std::array kSlots{GearSlot::Weapon, GearSlot::Helmet, GearSlot::Chest,
                                   GearSlot::Gloves, GearSlot::Boots,  GearSlot::Accessory};

void Build(HeroDetailPanel& panel, const Widget& content);
// False while the tab is not built.
Widget FindTile(const Widget& content, GearSlot slot);
// The current player's piece, or null.
const OwnedGearData* WornPiece(const std::string& heroId, GearSlot slot);

}  // namespace GearTab
}  // namespace qv
