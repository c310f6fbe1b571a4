#include "service/functions/new_profile.h"

namespace qv::service {

PlayerProfile NewServerProfile(const std::string& playerId, DateTime now) {
    PlayerProfile profile;
    profile.playerId = playerId;
    profile.displayName = "Hero";
    profile.lastLoginUtc = now;
    return profile;
}

}  // namespace qv::service
