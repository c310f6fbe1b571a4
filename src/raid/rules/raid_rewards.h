// A raid's reward snapshot, the tiers a damage total has earned, and the grant of what a contribution has earned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raid/rules/raid_records.h"

namespace qv {

struct PlayerProfile;

namespace RaidRewards {

// The snapshot a raid of the record's tier carries from its start. The gold bonus is the guild's, limited to 0..30.
void BuildSnapshot(RaidMetaRecord& record, const RaidBossDefinition& boss, int guildGoldBonusPercent);
bool HasValidRewardSnapshot(const RaidMetaRecord& record);
// True when it rebuilt a damaged snapshot and the new one is valid, so the caller saves the record.
bool EnsureRewardSnapshot(RaidMetaRecord& record, const RaidBossDefinition* boss, int guildGoldBonusPercent);
bool ValidFeaturedHeroReward(const std::string& heroId, int shards);
int TiersUnlockedForDamage(const std::vector<RaidRewardTier>& tiers, int64_t damage);
int ApplyRewardGoldBonus(int baseAmount, int percent);

// What a claim grants, before it touches any profile.
struct Grant {
    int gold = 0;
    int duzororShards = 0;
    std::string featuredHeroId;
    int featuredHeroShards = 0;
    std::vector<std::pair<std::string, int>> items;  // in the order first granted
    int tiersClaimed = 0;
    bool killBonusClaimed = false;
};

// Moves the contribution's claimed marks forward and answers what they grant. The kill bonus is owed once the boss
// fell: by this contribution alone unless the guild's fall is given.
Grant Take(const RaidMetaRecord& record, RaidContributionRecord& contribution,
           std::optional<bool> bossDefeated = std::nullopt);
void Apply(const Grant& grant, PlayerProfile& profile);
RaidClaimResult Describe(const Grant& grant);
std::string BuildSummary(const Grant& grant);
std::string Prettify(const std::string& itemKey);

}  // namespace RaidRewards
}  // namespace qv
