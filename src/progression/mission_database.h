// The daily missions and the achievements.
#pragma once

#include <string>
#include <vector>

#include "base/enum.h"

namespace qv {

struct PlayerProfile;

QV_ENUM(MissionType, Daily, Achievement);

struct MissionData {
    std::string missionId;
    int goalAmount = 1;
};

namespace MissionDatabase {

std::vector<const MissionData*> GetByType(MissionType type);
std::vector<const MissionData*> GetVisibleByType(MissionType type, const PlayerProfile& profile);

}  // namespace MissionDatabase

}  // namespace qv
