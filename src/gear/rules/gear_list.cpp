/*
 * Ranks the owned pieces of a slot and picks the strongest, both by the same total power. Rows
 * measures each piece against the worn one and sorts the result, while EquipBestLocal walks the
 * armour slots and equips what it finds. Both ask FindOtherHeroEquipping who else wears a piece,
 * and only EquipBestLocal changes the profile.
 */
#include "gear/rules/gear_list.h"

#include <tuple>

#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/rules/gear_upgrade_rules.h"

namespace qv::GearList {

Group SortGroup(const GearRow& row) {
    // The order of the tests matters: the worn piece has a difference of 0 and would otherwise
    // fall under Equal, and another hero's piece stays in its own group however strong it is.
    if (row.isEquippedHere) return Group::Worn;
    if (!row.equippedByOther.empty()) return Group::WornByOther;
    if (row.powerDiff == 0) return Group::Equal;
    return row.powerDiff > 0 ? Group::Better : Group::Worse;
}

int GearTotalPower(const OwnedGearData* gear) {
    if (!gear) return 0;
    return GearUpgradeManager::GetEffectivePrimaryValue(*gear) +
           (gear->hasSecondaryStat ? GearUpgradeManager::GetEffectiveSecondaryValue(*gear) : 0);
}

int ComputeGearPowerDiff(const OwnedGearData* newGear, const OwnedGearData* currentGear) {
    // Against an empty slot the whole power is the gain: 120 against nothing gives 120, against
    // 150 it gives -30.
    return GearTotalPower(newGear) - GearTotalPower(currentGear);
}

const OwnedGearData* WornIn(const PlayerProfile& profile, std::string_view heroId, GearSlot slot) {
    const HeroEquipment* equipment = profile.FindEquipment(heroId);
    const std::string instanceId = equipment ? equipment->GetInstanceIdForSlot(slot) : "";
    // Callers compare this pointer by address with the elements of ownedGear.
    return instanceId.empty() ? nullptr : profile.GetGearByInstanceId(instanceId);
}

std::string FindOtherHeroEquipping(const PlayerProfile& profile, std::string_view heroId, std::string_view instanceId) {
    for (const HeroEquipment& equipment : profile.heroEquipment) {
        if (equipment.heroId == heroId) continue;
        // The id must not be empty, or it would match another hero's empty slot.
        if (!AnyOf(kGearSlots, [&](GearSlot slot) { return equipment.GetInstanceIdForSlot(slot) == instanceId; })) {
            continue;
        }
        const HeroData* wearer = HeroDatabase::GetById(equipment.heroId);
        // An unknown hero is named by id, so that the answer still tells callers the piece is
        // taken.
        return wearer ? wearer->heroName : equipment.heroId;
    }
    return {};
}

std::vector<GearRow> Rows(const PlayerProfile& profile, std::string_view heroId, GearSlot slot) {
    const OwnedGearData* current = WornIn(profile, heroId, slot);
    std::vector<GearRow> rows;
    for (const OwnedGearData& gear : profile.ownedGear) {
        if (gear.slot != slot) continue;
        const bool here = &gear == current;
        rows.push_back({gear, here, here ? "" : FindOtherHeroEquipping(profile, heroId, gear.instanceId),
                        ComputeGearPowerDiff(&gear, current)});
    }
    // By the rarity's number, not its rank: uncommon pieces lead their group.
    const auto order = [](const GearRow& row) {
        // Negated so that an ascending sort puts high values first: a gain of 40 becomes -40 and
        // precedes 10.
        return std::tuple(SortGroup(row), -static_cast<int>(row.gear.rarity), -row.powerDiff);
    };
    // Full ties keep their order in ownedGear.
    StableSort(rows, [&](const GearRow& a, const GearRow& b) { return order(a) < order(b); });
    return rows;
}

int EquipBestLocal(PlayerProfile& profile, std::string_view heroId) {
    using enum GearSlot;
    int changed = 0;
    for (const GearSlot slot : {Helmet, Chest, Gloves, Boots, Accessory}) {
        const OwnedGearData* best = nullptr;
        for (const OwnedGearData& gear : profile.ownedGear) {
            // On equal power the earlier piece stays. The search through the other heroes comes
            // last, for stronger candidates only.
            if (gear.slot != slot || (best && GearTotalPower(&gear) <= GearTotalPower(best))) continue;
            if (FindOtherHeroEquipping(profile, heroId, gear.instanceId).empty()) best = &gear;
        }
        if (!best || best == WornIn(profile, heroId, slot)) continue;
        profile.EquipGear(heroId, best->instanceId);
        ++changed;
    }
    return changed;
}

}  // namespace qv::GearList
