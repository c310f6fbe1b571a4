// The daily missions and the achievements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/enum.h"
#include "progression/mission_tracker.h"

namespace qv {

struct PlayerProfile;

QV_ENUM(MissionType, Daily, Achievement);
QV_ENUM(MissionRewardType, Gold, Gem, Item, Energy);

struct MissionData {
    std::string missionId;
    MissionType type = MissionType::Daily;
    MissionEvent trackEvent = MissionEvent::None;
    int goalAmount = 1;
    MissionRewardType rewardType = MissionRewardType::Gold;
    int rewardAmount = 0;
    std::string rewardItemKey;
    bool hasBonusReward = false;
    MissionRewardType bonusRewardType = MissionRewardType::Gold;
    int bonusRewardAmount = 0;
    std::string bonusRewardItemKey;
    std::string requiredAchievementMissionId;  // the tier that must be claimed first; empty when none

    // The flag is set, the amount is at least 1, and an item names its key.
    bool HasBonusReward() const;
};

namespace MissionDatabase {

// Replaces the catalogue. The definitions must outlive it.
void SetCatalogue(std::vector<const MissionData*> missions);
const MissionData* GetById(std::string_view missionId);
std::vector<const MissionData*> GetByType(MissionType type);
std::vector<const MissionData*> GetVisibleByType(MissionType type, const PlayerProfile& profile);

}  // namespace MissionDatabase

}  // namespace qv
