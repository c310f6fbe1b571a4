#include "service/functions/new_profile.h"

#include "economy/rules/player_level_data.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {

PlayerProfile NewServerProfile(const std::string& playerId, DateTime now) {
    PlayerProfile profile;
    profile.playerId = playerId;
    profile.displayName = "Hero";
    profile.lastLoginUtc = now;
    profile.xpCurveVersion = PlayerLevelData::CurrentCurveVersion;
    profile.gearDataVersion = kServerGearDataVersion;
    profile.talentDataVersion = kServerTalentDataVersion;
    profile.lastEnergyRegenUtc = now.ToIso();
    return profile;
}

}  // namespace qv::service
