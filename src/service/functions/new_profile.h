// The profile of a player whom the service has not seen before.
#pragma once

#include <string>

#include "base/date_time.h"
#include "core/profile/player_profile.h"

namespace qv::service {

PlayerProfile NewServerProfile(const std::string& playerId, DateTime now);

}  // namespace qv::service
