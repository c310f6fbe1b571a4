/*
 * Puts common gear and a relic on heroes, and repairs a profile's gear in place. The pieces live
 * in ownedGear while heroEquipment refers to them by instance id, so removing or adding a piece
 * usually touches both lists. The boot repair wipes gear of an old version, moves artifacts to
 * their own slot, deletes leftovers and at last grants whatever the earlier steps left empty.
 * Pointers into ownedGear are used only until that list next grows or shrinks.
 */
#include "core/profile/starter_gear_granter.h"

#include <set>
#include "base/collections.h"
#include "base/log.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/relic_database.h"
#include "core/definitions/template_resolver.h"
#include "core/profile/player_profile.h"
#include "economy/rules/gear_upgrade_rules.h"

namespace qv {

namespace {

using IdSet = std::set<std::string>;

// Gear below version 2 is wiped at boot, and from 3 on the online repair does nothing. A profile
// at 1 is wiped and set to 2; one at 2 keeps its gear but still goes through the other steps.
constexpr int kMultiplicativeGearVersion = 2;
constexpr int kServerOwnedGearVersion = 3;

// The slot gets its copy of the id before the piece is moved into the list, since a moved-from id
// can no longer be relied on. The push may reallocate ownedGear, which ends every pointer into it.
void Wear(PlayerProfile& profile, HeroEquipment& equipment, GearSlot slot, OwnedGearData piece) {
    equipment.SetInstanceIdForSlot(slot, piece.instanceId);
    profile.ownedGear.push_back(std::move(piece));
}

// The result points into ownedGear, or is null when no accessory is free. Artifacts are passed
// over even if their slot still says Accessory.
const OwnedGearData* BestSpareAccessory(const PlayerProfile& profile) {
    const OwnedGearData* best = nullptr;
    for (const OwnedGearData& piece : profile.ownedGear) {
        if (piece.slot != GearSlot::Accessory || StarterGearGranter::IsBossArtifactInstance(piece)) continue;
        if (StarterGearGranter::IsEquippedAnywhere(profile, piece.instanceId)) continue;
        if (!best || StarterGearGranter::CompareAccessoryForRestore(piece, *best) > 0) best = &piece;
    }
    return best;
}

// Leaves each artifact in one Artifact slot at most, and refills the Accessory slots that artifacts sat in.
int ReseatArtifacts(PlayerProfile& profile, const IdSet& artifactIds) {
    int repairs = 0;
    IdSet seated;
    // The first hero in the list to hold an artifact keeps it. If two heroes hold the same one,
    // the second is cleared and one repair is counted. Empty ids are not in artifactIds, so empty
    // slots are left alone.
    for (HeroEquipment& worn : profile.heroEquipment) {
        if (!artifactIds.contains(worn.artifactInstanceId) || seated.insert(worn.artifactInstanceId).second) continue;
        worn.artifactInstanceId.clear();
        ++repairs;
    }

    // Starts only after the pass above has recorded every seated artifact; otherwise one in this
    // hero's Accessory slot could be seated here although a later hero already has it in the right
    // slot. The stored pointers hold because nothing is added to heroEquipment meanwhile.
    std::vector<HeroEquipment*> vacated;
    for (HeroEquipment& worn : profile.heroEquipment) {
        if (!artifactIds.contains(worn.accessoryInstanceId)) continue;
        // The empty check must come before the insert. The other way round, an artifact would be
        // marked as seated by a hero with no room for it, and a later hero with a free slot could
        // not take it.
        if (worn.artifactInstanceId.empty() && seated.insert(worn.accessoryInstanceId).second) {
            worn.artifactInstanceId = worn.accessoryInstanceId;
            ++repairs;
        }
        worn.accessoryInstanceId.clear();
        vacated.push_back(&worn);
        ++repairs;
    }

    // Waits until all artifacts have left the Accessory slots. Heroes are served in list order,
    // best piece first, and an id written here counts as worn in the next search. When the spares
    // run out the remaining slots stay empty.
    for (HeroEquipment* worn : vacated) {
        const OwnedGearData* accessory = BestSpareAccessory(profile);
        if (!accessory) break;
        worn->accessoryInstanceId = accessory->instanceId;
        ++repairs;
    }
    return repairs;
}

}  // namespace

// Filled slots are skipped, so a repeated call adds nothing to a fully dressed hero. A bare one
// gets six pieces at most: five from NON_WEAPON_SLOTS and the relic. The Artifact slot is never
// filled here.
int StarterGearGranter::GrantStarterGearAndRelic(PlayerProfile& profile, const std::string& heroId) {
    if (heroId.empty()) return 0;
    HeroEquipment& equipment = profile.GetOrCreateEquipment(heroId);
    int granted = 0;
    for (const GearSlot slot : NON_WEAPON_SLOTS) {
        if (!equipment.GetInstanceIdForSlot(slot).empty()) continue;
        // The way a GearSlot prints is part of the template's name. If the two drift apart the
        // lookup fails, and the slot stays empty with only a warning.
        const std::string templateName = fmt::format("Gear_{}_Common", slot);
        if (const GearTemplate* starter = GearDatabase::GetTemplateByName(templateName)) {
            Wear(profile, equipment, slot, starter->CreateRandomInstance());
            ++granted;
        } else {
            Log::Warning("[StarterGearGranter] Missing GearTemplate: {}", templateName);
        }
    }
    if (EnsureRelicEquipped(profile, heroId)) ++granted;
    if (granted > 0) Log::Info("[StarterGearGranter] Granted {} starter pieces to {}", granted, heroId);
    return granted;
}

// Replaces whatever is in the weapon slot unless it is a relic already. The old weapon is deleted
// before the relic is looked up, so a hero without a relic template ends with an empty slot, and
// the next call tries again.
bool StarterGearGranter::EnsureRelicEquipped(PlayerProfile& profile, const std::string& heroId) {
    if (heroId.empty()) return false;
    HeroEquipment& equipment = profile.GetOrCreateEquipment(heroId);
    if (const OwnedGearData* weapon = profile.GetGearByInstanceId(equipment.weaponInstanceId)) {
        if (IsRelicInstance(*weapon)) return false;
        // A piece of another slot that sits here is only taken off and stays owned.
        if (weapon->slot == GearSlot::Weapon) {
            // The pointer's distance from data() is the index to erase. After this `weapon` no
            // longer points at the old piece and must not be read.
            profile.ownedGear.erase(profile.ownedGear.begin() + (weapon - profile.ownedGear.data()));
        }
    }
    equipment.weaponInstanceId.clear();

    const RelicTemplate* relic = RelicDatabase::GetForHero(heroId);
    if (!relic) {
        Log::Warning("[StarterGearGranter] No RelicTemplate for hero: {0} (expected the asset Relic_{0})", heroId);
        return false;
    }
    Wear(profile, equipment, GearSlot::Weapon, relic->CreateInstance());
    Log::Info("[StarterGearGranter] Equipped relic '{}' for {}", relic->name, heroId);
    return true;
}

bool StarterGearGranter::IsRelicInstance(const OwnedGearData& piece) {
    return piece.slot == GearSlot::Weapon &&
           (piece.templateName.starts_with("Relic_") || TemplateResolver::IsRelic(piece.templateName));
}

// The name prefix decides first, so such a piece counts as an artifact even when its template is
// not in the database. Other unknown templates count as ordinary gear.
bool StarterGearGranter::IsBossArtifactInstance(const OwnedGearData& piece) {
    if (piece.templateName.starts_with("Artifact_")) return true;
    const GearTemplate* gear = GearDatabase::GetTemplateByName(piece.templateName);
    return gear && gear->bossArtifact;
}

// An empty id is never worn; without that test it would match every empty slot.
bool StarterGearGranter::IsEquippedAnywhere(const PlayerProfile& profile, std::string_view instanceId) {
    return !instanceId.empty() && AnyOf(profile.heroEquipment, [&](const HeroEquipment& worn) {
        return AnyOf(kGearSlots, [&](GearSlot slot) { return worn.GetInstanceIdForSlot(slot) == instanceId; });
    });
}

// The id is taken by value because a caller may pass one that lives in a slot. By reference it
// would turn empty with the first clearing, and the remaining slots would not match.
void StarterGearGranter::UnequipEverywhere(PlayerProfile& profile, std::string instanceId) {
    for (HeroEquipment& worn : profile.heroEquipment) {
        for (const GearSlot slot : kGearSlots) {
            if (worn.GetInstanceIdForSlot(slot) == instanceId) worn.SetInstanceIdForSlot(slot, {});
        }
    }
}

StarterGearGranter::RepairReport StarterGearGranter::RepairAtBoot(PlayerProfile& profile, bool offline) {
    RepairReport report;
    if (!offline && profile.gearDataVersion >= kServerOwnedGearVersion) return report;
    if (profile.gearDataVersion < kMultiplicativeGearVersion) {
        ResetAllGear(profile);
        profile.gearDataVersion = kMultiplicativeGearVersion;
        report.reset = true;
    }
    // Artifacts move before the clean-up, because an online clean-up deletes the unworn
    // accessories that refill the vacated slots. Granting comes last, to fill what the wipe, the
    // move and the removal of old weapons left empty. After a wipe, two heroes can get up to 12
    // pieces.
    report.artifactRepairs = MigrateLegacyArtifactSlots(profile);
    report.removed = CleanupOrphanedGear(profile, offline ? SpareGear::Keep : SpareGear::Remove);
    report.granted = MigrateAllHeroes(profile);
    return report;
}

void StarterGearGranter::ResetAllGear(PlayerProfile& profile) {
    profile.ownedGear.clear();
    // The new value copies heroId before the assignment overwrites it, so the hero keeps the entry
    // and every slot becomes empty.
    for (HeroEquipment& worn : profile.heroEquipment) worn = {.heroId = worn.heroId};
    Log::Info(
        "[StarterGearGranter] ResetAllGear: wiped all owned gear + cleared equipment (multiplicative gear migration).");
}

// Counts single changes, not pieces. A worn artifact with an old roll of 7 in an Accessory slot
// can give five: new roll, new slot type, seat taken, old seat cleared, accessory refilled.
int StarterGearGranter::MigrateLegacyArtifactSlots(PlayerProfile& profile) {
    int repairs = 0;
    IdSet artifactIds;
    for (OwnedGearData& piece : profile.ownedGear) {
        if (!IsBossArtifactInstance(piece)) continue;
        if (NormalizeLegacyFangbladeRoll(piece)) ++repairs;
        if (std::exchange(piece.slot, GearSlot::Artifact) != GearSlot::Artifact) ++repairs;
        // An empty id in the set would make every empty slot look like one that holds an artifact.
        if (!piece.instanceId.empty()) artifactIds.insert(piece.instanceId);
    }
    repairs += ReseatArtifacts(profile, artifactIds);
    if (repairs > 0) Log::Info("[StarterGearGranter] Migrated legacy artifact slot data ({} repairs)", repairs);
    return repairs;
}

int StarterGearGranter::CleanupOrphanedGear(PlayerProfile& profile, SpareGear spareGear) {
    // Without the relic table every relic would pass for a legacy weapon.
    if (RelicDatabase::TotalCount() == 0) return 0;

    // erase_if shifts pieces while it runs, so the test may read only the piece it is given and
    // the equipment, and must not touch ownedGear.
    const auto removed = std::erase_if(profile.ownedGear, [&](const OwnedGearData& piece) {
        if (TemplateResolver::IsRelic(piece.templateName)) return false;
        // Non-relic weapons go in both modes, Keep included. Their ids are taken off the heroes
        // first, so that no slot names a deleted piece.
        if (piece.slot == GearSlot::Weapon) {
            UnequipEverywhere(profile, piece.instanceId);
            return true;
        }
        return spareGear == SpareGear::Remove && !IsEquippedAnywhere(profile, piece.instanceId) &&
               !IsBossArtifactInstance(piece);
    });
    if (removed > 0) Log::Info("[StarterGearGranter] Cleanup removed {} orphaned/legacy gear pieces", removed);
    return static_cast<int>(removed);
}

int StarterGearGranter::MigrateAllHeroes(PlayerProfile& profile) {
    int granted = 0;
    // The loop refers into ownedHeroes, so nothing that a grant calls may add or remove heroes.
    for (const OwnedHeroData& hero : profile.ownedHeroes) granted += GrantStarterGearAndRelic(profile, hero.heroId);
    return granted;
}

// Old rolls 6 to 9 become 15 to 20. No new value is also an old one, so a second boot changes
// nothing: 7 becomes 17, and 17 is not found. Any other roll is kept and answers false.
bool StarterGearGranter::NormalizeLegacyFangbladeRoll(OwnedGearData& piece) {
    static constexpr std::pair<int, int> kOldToNewRoll[] = {{6, 15}, {7, 17}, {8, 18}, {9, 20}};
    if (piece.templateName != "Artifact_CritChance" || piece.primaryStat != GearStatType::CritChance) return false;
    const auto* roll = FindBy(kOldToNewRoll, &std::pair<int, int>::first, piece.primaryValue);
    if (roll) piece.primaryValue = roll->second;
    return roll != nullptr;
}

// Level outweighs rarity, and rarity outweighs the summed stats: a level 3 piece with 10 in total
// beats a level 2 piece with 50. The sum is widened to 64 bits before adding, so that it cannot
// overflow an int.
int StarterGearGranter::CompareAccessoryForRestore(const OwnedGearData& a, const OwnedGearData& b) {
    const auto merit = [](const OwnedGearData& piece) {
        return std::tuple(piece.level, RarityStrength(piece.rarity),
                          int64_t{GearUpgradeManager::GetEffectivePrimaryValue(piece)} +
                              GearUpgradeManager::GetEffectiveSecondaryValue(piece));
    };
    const auto order = merit(a) <=> merit(b);
    if (order != 0) return order > 0 ? 1 : -1;
    // On a full tie the smaller id wins ("a1" beats "b2"), so the choice does not depend on list
    // order. Only the sign counts.
    return b.instanceId.compare(a.instanceId);
}

int StarterGearGranter::RarityStrength(Rarity rarity) { return RarityRank(rarity); }

}  // namespace qv
