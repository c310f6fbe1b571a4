#include "progression/mission_database.h"

#include "base/strings.h"

namespace qv {
namespace {

std::vector<const MissionData*>& Catalogue() {
    static std::vector<const MissionData*> missions;
    return missions;
}

}  // namespace

bool MissionData::HasBonusReward() const {
    return hasBonusReward && bonusRewardAmount >= 1 &&
           (bonusRewardType != MissionRewardType::Item || !Trim(bonusRewardItemKey).empty());
}

void MissionDatabase::SetCatalogue(std::vector<const MissionData*> missions) { Catalogue() = std::move(missions); }

const MissionData* MissionDatabase::GetById(std::string_view missionId) {
    for (const MissionData* mission : Catalogue()) {
        if (mission && mission->missionId == missionId) return mission;
    }
    return nullptr;
}

std::vector<const MissionData*> MissionDatabase::GetByType(MissionType type) {
    std::vector<const MissionData*> missions;
    for (const MissionData* mission : Catalogue()) {
        if (mission && mission->type == type) missions.push_back(mission);
    }
    return missions;
}

}  // namespace qv
