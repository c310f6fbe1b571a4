// Star milestones of the relic bosses: which there are, the stars that count towards them and what each grants. The
// device and the service decide them alike.
#pragma once

#include <string>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"

namespace qv {

struct BossDefinition;
struct PlayerProfile;

namespace BossStarRewardManager {

int GetMaxStars(const BossDefinition* boss);
int CountEarnedStars(const BossDefinition* boss, const PlayerProfile& profile);
std::vector<int> GetMilestones(const BossDefinition* boss);
std::vector<ChapterStarReward> GetRewards(const BossDefinition* boss, int threshold, int maxStars);
std::string GetRewardSummary(const BossDefinition* boss, int threshold, int maxStars);
// Credits a claimed milestone's reward for good. Bosses pay no energy.
void Pay(PlayerProfile& profile, const ChapterStarReward& reward);

}  // namespace BossStarRewardManager
}  // namespace qv
