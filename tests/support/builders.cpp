/*
 * Builds heroes, gear and profiles from a few arguments and can replace the game's hero, relic and
 * gear tables with them. Definitions go through DataAssets::Keep, because the tables and a hero's
 * skill list hold plain pointers that must outlive the call. Owned gear and profiles are returned
 * by value or shared pointer and refer to definitions only by name.
 */
#include "support/builders.h"

#include "base/data_assets.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/relic_database.h"
#include "core/profile/starter_gear_granter.h"

namespace qv::test {

// Stats are not set here, so they are the defaults of HeroData.
HeroData MakeHero(const std::string& heroName, Rarity rarity, Faction faction) {
    return {.name = heroName + "_01",
            .heroName = heroName,
            .rarity = rarity,
            .faction = faction,
            .skills = {MakeSkill({.name = "Strike", .skillName = "Strike"})}};
}

const SkillData* MakeSkill(SkillData skill) { return DataAssets::Keep(std::move(skill)); }

std::vector<const HeroData*> InstallHeroes(std::vector<HeroData> heroes) {
    std::vector<const HeroData*> catalogue;
    std::vector<const RelicTemplate*> relics;
    for (HeroData& hero : heroes) {
        // The relic copies the hero's id and name, so it has to be made before the hero is moved
        // away below.
        relics.push_back(DataAssets::Keep(RelicTemplate{.name = "Relic_" + hero.name,
                                                        .ownerHeroId = hero.name,
                                                        .relicName = hero.heroName + "'s Relic",
                                                        .primaryStatBase = 10,
                                                        .secondaryStatBase = 10}));
        catalogue.push_back(DataAssets::Keep(std::move(hero)));
    }
    std::vector<const GearTemplate*> gear;
    for (const GearSlot slot : StarterGearGranter::NON_WEAPON_SLOTS) {
        // One Common piece for each slot except the weapon. Equal minimum and maximum leave
        // nothing to chance in its stat.
        gear.push_back(DataAssets::Keep(GearTemplate{.name = fmt::format("Gear_{}_Common", slot),
                                                     .slot = slot,
                                                     .gearName = ToString(slot),
                                                     .primaryStatMin = 10,
                                                     .primaryStatMax = 10}));
    }
    HeroDatabase::SetCatalogue(catalogue);
    RelicDatabase::SetCatalogue(relics);
    GearDatabase::SetCatalogue(gear);
    return catalogue;
}

// The template name is only put together, not looked up. With the default rarity it follows the
// pattern of the gear that InstallHeroes makes.
OwnedGearData MakeGear(const std::string& instanceId, GearSlot slot, GearStatType stat, int value, Rarity rarity) {
    return {.instanceId = instanceId,
            .templateName = fmt::format("Gear_{}_{}", slot, rarity),
            .slot = slot,
            .rarity = rarity,
            .primaryStat = stat,
            .primaryValue = value};
}

std::shared_ptr<PlayerProfile> MakeProfile(const std::vector<std::string>& heroIds) {
    auto profile = std::make_shared<PlayerProfile>();
    profile->playerId = "player-1";
    profile->displayName = "Tester";
    // Ids are taken as given, without a look in the hero table. Listing one twice gives two heroes
    // with the same instance id.
    for (const std::string& heroId : heroIds)
        profile->ownedHeroes.push_back({.heroId = heroId, .instanceId = heroId + "-owned"});
    return profile;
}

}  // namespace qv::test
