// The words, colours and sums that the gear screens share.
#pragma once

#include <string>
#include <string_view>

#include "base/color.h"
#include "core/enums.h"

namespace qv {

class CanvasGroup;
struct OwnedGearData;

namespace GearDisplay {

// Effective values, in percentage points. Critical chance and life steal count towards none of them.
struct StatTotals {
    int hp = 0;
    int attack = 0;
    int defense = 0;
    int speed = 0;

    void AddStat(GearStatType stat, int value);
    int Power() const { return hp + 4 * attack + 2 * defense + speed; }
};
// All zero for no piece.
StatTotals AccumulateStats(const OwnedGearData* gear);

Color ColorForRarity(Rarity rarity);
// The key of the kit's item tile.
std::string SlotSpriteFor(Rarity rarity);
// The piece's own name, or else its slot's.
std::string NameOf(const OwnedGearData& gear);
std::string IconOf(const OwnedGearData& gear);
// With markup.
std::string StatLabel(GearStatType stat);
std::string ShortMaterialName(ItemCategory category, std::string_view displayName);
// The question before several levels are bought at once, with their price.
std::string MaxUpgradeMessage(const OwnedGearData& gear, int targetLevel);

// Opaque and taking input, or neither.
void SetShown(CanvasGroup& group, bool shown);

}  // namespace GearDisplay
}  // namespace qv
