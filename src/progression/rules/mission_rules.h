// How missions count and pay, on the device with the offline backend and on the service alike.
#pragma once

#include <string>
#include <string_view>

#include "base/date_time.h"
#include "progression/rules/mission_catalogue.h"

namespace qv {

struct PlayerProfile;

namespace MissionRules {

constexpr int kAchievementClaimXp = 25;
constexpr float kDailyClaimXpFraction = 0.02f;
constexpr int kEnergyGrantCeiling = 2'000;
constexpr int kBundleGold = 2'000;
constexpr int kBundleGems = 20;
constexpr int kBundleMythril = 1;
constexpr int kBundleSteel = 3;
inline constexpr std::string_view kSigilKey = "OrrerySigil";

// A new mission day clears the dailies and the bundle; true when the day changed.
bool ResetDailyMissionsForDay(PlayerProfile& profile, const MissionCatalogue& missions, std::string_view dayKey);
// Every mission that counts the event moves towards its goal, claimed or not, daily or any tier. True when any moved.
bool CountEvent(PlayerProfile& profile, const MissionCatalogue& missions, MissionEvent event, int amount);

// Why the mission cannot be claimed now ("already_claimed", "mission_incomplete", "achievement_tier_locked"), or
// empty when it can.
std::string ClaimObstacle(const PlayerProfile& profile, const MissionData& mission);
// Pays the reward and the bonus and marks the mission claimed; experience is the caller's.
void GrantMission(PlayerProfile& profile, const MissionData& mission);
// Energy never falls and never rises past the ceiling by a grant.
void GrantReward(PlayerProfile& profile, MissionRewardType type, int amount, std::string_view itemKey);
int SyncOrrerySigilBalance(PlayerProfile& profile);

bool AllDailiesClaimed(const PlayerProfile& profile, const MissionCatalogue& missions);
bool IsBundleClaimedOn(const PlayerProfile& profile, std::string_view dayKey);
// "bundle_incomplete", "already_claimed", or empty when the day's bundle can be claimed.
std::string BundleObstacle(const PlayerProfile& profile, const MissionCatalogue& missions, std::string_view dayKey);
void GrantBundle(PlayerProfile& profile, DateTime now);

std::string BuildRequestId(std::string_view value);
// A daily mission's claim belongs to its day, an achievement's to the account's lifetime.
std::string MissionClaimRequestId(const MissionData& mission, std::string_view missionDay);
std::string BundleRequestId(std::string_view missionDay);

}  // namespace MissionRules
}  // namespace qv
