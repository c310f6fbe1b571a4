/*
 * Answers who wears which artifact by looking up instance ids in the heroes' equipment, and builds
 * the sorted list from the pieces the profile owns. The sort uses the same lookups for each piece,
 * so the order and the wearer's name agree.
 */
#include "gear/forge/artifact_list.h"

#include <tuple>

#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"

namespace qv::Forge {
namespace {

bool HasArtifactTemplate(const OwnedGearData& gear) { return gear.templateName.starts_with("Artifact_"); }

int ReferenceAccessorySortGroup(const PlayerProfile& profile, const OwnedGearData& gear, std::string_view heroId) {
    const OwnedGearData* current = GetReferenceAccessory(profile, heroId);
    if (current && current->instanceId == gear.instanceId) return 0;
    // A piece gets 0 on this hero, 1 when nobody else wears it and 2 on another hero; the smaller
    // number sorts first.
    return FindReferenceAccessoryOwner(profile, gear.instanceId, heroId).empty() ? 1 : 2;
}

}  // namespace

const OwnedGearData* GetReferenceAccessory(const PlayerProfile& profile, std::string_view heroId) {
    const HeroEquipment* equipment = heroId.empty() ? nullptr : profile.FindEquipment(heroId);
    if (!equipment || equipment->artifactInstanceId.empty()) return nullptr;
    // An id that matches no owned piece counts as no artifact.
    const OwnedGearData* gear = profile.GetGearByInstanceId(equipment->artifactInstanceId);
    return gear && HasArtifactTemplate(*gear) ? gear : nullptr;
}

std::string FindReferenceAccessoryOwner(const PlayerProfile& profile, std::string_view instanceId,
                                        std::string_view selectedHeroId) {
    if (instanceId.empty()) return {};
    const HeroEquipment* wearer = FindBy(profile.heroEquipment, &HeroEquipment::artifactInstanceId, instanceId);
    return wearer && wearer->heroId != selectedHeroId ? HeroNameOrId(wearer->heroId) : "";
}

std::vector<OwnedGearData> ListArtifacts(const PlayerProfile& profile, std::string_view heroId) {
    auto artifacts = Filter(profile.ownedGear, [](const OwnedGearData& gear) {
        return gear.slot == GearSlot::Artifact && HasArtifactTemplate(gear);
    });
    // Rarity goes by its stored number here, not by its rank.
    const auto key = [&](const OwnedGearData& gear) {
        // Negated numbers put higher rarity and value first: rarities 3 and 1 become -3 and -1.
        // The instance id comes last, so otherwise equal pieces keep a fixed order whatever their
        // order in the profile.
        return std::tuple(ReferenceAccessorySortGroup(profile, gear, heroId), -static_cast<int>(gear.rarity),
                          gear.primaryStat, -GearUpgradeManager::GetEffectivePrimaryValue(gear),
                          std::string_view(gear.instanceId));
    };
    StableSort(artifacts, [&](const OwnedGearData& a, const OwnedGearData& b) { return key(a) < key(b); });
    return artifacts;
}

std::string HeroNameOrId(std::string_view heroId) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    return hero ? hero->heroName : std::string(heroId);
}

}  // namespace qv::Forge
