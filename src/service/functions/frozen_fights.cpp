#include "service/functions/frozen_fights.h"

#include <algorithm>

#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// The squad's heroes by their definitions, since a squad names its heroes by id or, in a raid, by name.
std::vector<const HeroData*> SquadHeroes(const std::vector<std::string>& squad) {
    std::vector<const HeroData*> heroes;
    for (const std::string& id : squad) {
        if (const HeroData* hero = HeroDatabase::GetByNameOrId(id)) heroes.push_back(hero);
    }
    return heroes;
}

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
            return equipment.GetInstanceIdForSlot(piece.slot) == piece.instanceId;
        });
        if (wornByOne) gear.push_back(piece);
    }
    return gear;
}

}  // namespace

FrozenFight FreezeFight(const PlayerProfile& profile, std::string ticket, std::string fightSeed,
                        std::vector<std::string> squad) {
    const std::vector<const HeroData*> heroes = SquadHeroes(squad);
    FrozenFight fight{.ticket = std::move(ticket),
                      .fightSeed = std::move(fightSeed),
                      .squad = std::move(squad),
                      .ownedHeroes = OfSquad(profile.ownedHeroes, heroes),
                      .heroSkillLevels = OfSquad(profile.heroSkillLevels, heroes),
                      .heroLeaderLevels = OfSquad(profile.heroLeaderLevels, heroes),
                      .factionCampaignEnabled = profile.factionCampaignEnabled,
                      .talentDataVersion = profile.talentDataVersion,
                      .heroTalentLevels = OfSquad(profile.heroTalentLevels, heroes),
                      .heroEquipment = OfSquad(profile.heroEquipment, heroes),
                      .gearDataVersion = profile.gearDataVersion};
    fight.ownedGear = WornGear(profile, fight.heroEquipment);
    return fight;
}

std::shared_ptr<const PlayerProfile> PlayerOf(const FrozenFight& fight, const std::string& playerId) {
    auto player = std::make_shared<PlayerProfile>();
    CopySharedFields(fight, *player);
    player->playerId = playerId;
    return player;
}

void SaveFrozenFight(Transaction& store, const char* table, const std::string& playerId, const FrozenFight& fight) {
    store.SaveRow(table, {playerId, ToJsonText(fight)});
}

std::optional<FrozenFight> LoadFrozenFight(Transaction& store, const char* table, const std::string& playerId,
                                           const std::string& ticket) {
    const std::optional<std::string> row = store.FindRow(table, playerId);
    std::optional<FrozenFight> fight = row ? FromJsonText<FrozenFight>(*row) : std::nullopt;
    if (!fight || fight->ticket != ticket) return std::nullopt;
    return fight;
}

}  // namespace qv::service
