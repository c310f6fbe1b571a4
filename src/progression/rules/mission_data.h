// One mission: a daily mission or an achievement tier, with the event it counts, its goal and its rewards.
#pragma once

#include <string>

#include "base/enum.h"
#include "base/record.h"
#include "progression/rules/mission_event.h"

namespace qv {

QV_ENUM(MissionType, Daily, Achievement);
QV_ENUM(MissionRewardType, Gold, Gem, Item, Energy);

struct MissionData {
    std::string missionId;
    std::string title = "Mission Title";
    std::string description = "Short description shown under the title.";
    MissionType type = MissionType::Daily;
    std::string achievementSeriesId;
    int achievementTier = 1;
    int achievementTierCount = 1;
    std::string requiredAchievementMissionId;  // the tier that must be claimed first; empty when none
    int achievementSortOrder = 0;
    MissionEvent trackEvent = MissionEvent::None;
    int goalAmount = 1;
    std::string icon;
    MissionRewardType rewardType = MissionRewardType::Gold;
    int rewardAmount = 100;
    std::string rewardItemKey;
    std::string rewardIcon;  // empty: the screen picks one by kind
    bool hasBonusReward = false;
    MissionRewardType bonusRewardType = MissionRewardType::Item;
    int bonusRewardAmount = 0;
    std::string bonusRewardItemKey;
    std::string bonusRewardIcon;

    // The flag is set, the amount is at least 1, and an item names its key.
    bool HasBonusReward() const;

    QV_RECORD(missionId, title, description, type, achievementSeriesId, achievementTier, achievementTierCount,
              requiredAchievementMissionId, achievementSortOrder, trackEvent, goalAmount, icon, rewardType,
              rewardAmount, rewardItemKey, rewardIcon, hasBonusReward, bonusRewardType, bonusRewardAmount,
              bonusRewardItemKey, bonusRewardIcon)
};

}  // namespace qv
