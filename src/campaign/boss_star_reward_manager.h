// Claiming the star milestones of the relic bosses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/rules/boss_star_milestones.h"
#include "campaign/rules/chapter_star_reward.h"
#include "engine/async/task.h"

namespace qv {

struct BossDefinition;
struct PlayerProfile;

namespace BossStarRewardManager {

bool CanClaim(const BossDefinition* boss, const PlayerProfile& profile, int threshold);

// What the screens call. It goes through the claim coordinator, which comes back to Claim.
Task<ChapterStarRewardClaimResult> ClaimAsync(const BossDefinition* boss, std::shared_ptr<PlayerProfile> profile,
                                              int threshold);
// `instant` says that the claim has been journalled for the server.
ChapterStarRewardClaimResult Claim(const BossDefinition* boss, PlayerProfile& profile, int threshold, bool instant);
void Grant(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source, std::string_view context);

}  // namespace BossStarRewardManager
}  // namespace qv
