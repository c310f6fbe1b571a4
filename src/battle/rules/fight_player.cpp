/*
 * Cuts a player's profile down to what concerns one squad, and turns such an extract back into a
 * profile. The squad is first resolved to hero definitions, the per-hero lists are filtered by
 * these, and the gear is then filtered by the equipment that was kept.
 */
#include "battle/rules/fight_player.h"

#include <algorithm>

#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// The squad's heroes by their definitions, since a squad names its heroes by id or, in a raid, by name.
std::vector<const HeroData*> SquadHeroes(const std::vector<std::string>& squad) {
    std::vector<const HeroData*> heroes;
    for (const std::string& id : squad) {
        // A name that no definition answers to is dropped without an error.
        if (const HeroData* hero = HeroDatabase::GetByNameOrId(id)) heroes.push_back(hero);
    }
    return heroes;
}

// Compares definitions rather than text, so an entry stored by id matches a squad given by name.
// An entry of an unknown hero resolves to null, which `heroes` never holds.
template <class Entry>
std::vector<Entry> OfSquad(const std::vector<Entry>& entries, const std::vector<const HeroData*>& heroes) {
    std::vector<Entry> kept;
    std::ranges::copy_if(entries, std::back_inserter(kept), [&](const Entry& entry) {
        return std::ranges::find(heroes, HeroDatabase::GetByNameOrId(entry.heroId)) != heroes.end();
    });
    return kept;
}

// The gear that the squad wears.
std::vector<OwnedGearData> WornGear(const PlayerProfile& profile, const std::vector<HeroEquipment>& worn) {
    std::vector<OwnedGearData> gear;
    for (const OwnedGearData& piece : profile.ownedGear) {
        const bool wornByOne = std::ranges::any_of(worn, [&](const HeroEquipment& equipment) {
            // A piece counts only when it is worn in its own slot.
            return equipment.GetInstanceIdForSlot(piece.slot) == piece.instanceId;
        });
        if (wornByOne) gear.push_back(piece);
    }
    return gear;
}

}  // namespace

FightPlayer FightPlayerOf(const PlayerProfile& profile, const std::vector<std::string>& squad) {
    const std::vector<const HeroData*> heroes = SquadHeroes(squad);
    FightPlayer player{.ownedHeroes = OfSquad(profile.ownedHeroes, heroes),
                       .heroSkillLevels = OfSquad(profile.heroSkillLevels, heroes),
                       .heroLeaderLevels = OfSquad(profile.heroLeaderLevels, heroes),
                       .factionCampaignEnabled = profile.factionCampaignEnabled,
                       .talentDataVersion = profile.talentDataVersion,
                       .heroTalentLevels = OfSquad(profile.heroTalentLevels, heroes),
                       .heroEquipment = OfSquad(profile.heroEquipment, heroes),
                       .gearDataVersion = profile.gearDataVersion};
    // Has to follow the filtering above: gear worn by heroes outside the squad is left out because
    // their equipment is already gone.
    player.ownedGear = WornGear(profile, player.heroEquipment);
    return player;
}

// Fields that the extract does not share keep a new profile's defaults. The id comes separately
// because the extract has none.
std::shared_ptr<const PlayerProfile> ProfileOf(const FightPlayer& player, const std::string& playerId) {
    auto profile = std::make_shared<PlayerProfile>();
    CopySharedFields(player, *profile);
    profile->playerId = playerId;
    return profile;
}

}  // namespace qv
