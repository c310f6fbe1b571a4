// The part of a player that a fight of a squad reads: the squad's heroes, their skill, leader and talent levels, the
// gear they wear, and whether their talents count yet. The service keeps it with a fight's approval and plays the fight
// again from it, so a field that a fight reads must be kept here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/record.h"
#include "core/profile/profile_records.h"

namespace qv {

struct PlayerProfile;

struct FightPlayer {
    // The player's fields of the same names, kept for the squad's heroes alone.
    std::vector<OwnedHeroData> ownedHeroes;
    std::vector<HeroSkillLevel> heroSkillLevels;
    std::vector<HeroLeaderLevel> heroLeaderLevels;
    bool factionCampaignEnabled = false;  // the talents count only once it is
    int talentDataVersion = 0;
    std::vector<HeroTalentRank> heroTalentLevels;
    std::vector<OwnedGearData> ownedGear;
    std::vector<HeroEquipment> heroEquipment;
    int gearDataVersion = 0;

    QV_RECORD(ownedHeroes, heroSkillLevels, heroLeaderLevels, factionCampaignEnabled, talentDataVersion,
              heroTalentLevels, ownedGear, heroEquipment, gearDataVersion)
};

// What a fight of that squad (hero ids or names) reads of the player.
FightPlayer FightPlayerOf(const PlayerProfile& profile, const std::vector<std::string>& squad);
// A profile that holds only that.
std::shared_ptr<const PlayerProfile> ProfileOf(const FightPlayer& player, const std::string& playerId);

}  // namespace qv
