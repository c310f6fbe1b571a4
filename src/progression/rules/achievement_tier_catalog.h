// The five achievement series: each grows from one tier-one mission asset into five tiers whose goals and rewards are
// fixed here, and a tab shows one current tier of each.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "progression/rules/mission_data.h"

namespace qv {

struct PlayerProfile;

namespace AchievementTierCatalog {

struct TierSpec {
    std::string missionId;
    int goalAmount = 0;
    MissionRewardType rewardType = MissionRewardType::Gold;
    int rewardAmount = 0;
    std::string rewardItemKey;
    bool hasBonusReward = false;
    MissionRewardType bonusRewardType = MissionRewardType::Item;
    int bonusRewardAmount = 0;
    std::string bonusRewardItemKey;
};

struct SeriesSpec {
    std::string seriesId;
    int sortOrder = 0;
    std::array<TierSpec, 5> tiers;
};

const std::vector<SeriesSpec>& Series();

// Completes the series in the list: the tier-one missions are configured from the table, and the missing tiers are
// made and appended.
void Extend(std::vector<std::unique_ptr<MissionData>>& missions);
void ConfigureMission(MissionData& mission, const MissionData& templ, const SeriesSpec& series, const TierSpec& tier,
                      int tierIndex);
std::string BuildDescription(std::string_view seriesId, int goalAmount);
// The one ordering of missions: dailies first, then achievements by series and tier, then by id.
bool Compare(const MissionData* left, const MissionData* right);
// With client-only tiers, a tier the server has not reported may be shown (offline).
std::vector<const MissionData*> GetVisibleAchievements(const std::vector<const MissionData*>& missions,
                                                       const PlayerProfile* profile, bool allowClientOnlyTiers);
bool HasMissionProgressEntry(const PlayerProfile* profile, std::string_view missionId);

}  // namespace AchievementTierCatalog
}  // namespace qv
