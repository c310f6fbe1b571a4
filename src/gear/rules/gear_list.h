// The rules of a slot's gear list: how strong a piece is, who wears it, and in which order the pieces stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/profile/profile_records.h"

namespace qv {

struct PlayerProfile;

struct GearRow {
    OwnedGearData gear;
    bool isEquippedHere = false;
    std::string equippedByOther;  // a display name
    int powerDiff = 0;            // against the piece that is in the slot now
};

namespace GearList {

enum class Group { Worn, Better, Equal, Worse, WornByOther };
Group SortGroup(const GearRow& row);

// The sum of its effective values; 0 for no piece.
int GearTotalPower(const OwnedGearData* gear);
int ComputeGearPowerDiff(const OwnedGearData* newGear, const OwnedGearData* currentGear);
// Null for an empty slot.
const OwnedGearData* WornIn(const PlayerProfile& profile, std::string_view heroId, GearSlot slot);
// The display name of a hero other than this one who wears the piece, or empty.
std::string FindOtherHeroEquipping(const PlayerProfile& profile, std::string_view heroId, std::string_view instanceId);

// Every owned piece for that slot, sorted.
std::vector<GearRow> Rows(const PlayerProfile& profile, std::string_view heroId, GearSlot slot);
// Gives the hero the strongest armour that nobody else wears, and answers how many slots changed. It does not save.
int EquipBestLocal(PlayerProfile& profile, std::string_view heroId);

}  // namespace GearList
}  // namespace qv
