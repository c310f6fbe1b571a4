/*
 * Finds the reward tier for a rank in a fixed table and packs its gems, shards and label into a
 * pending reward.
 */
#include "arena/rules/ladder_reward_tiers.h"

#include "base/collections.h"

namespace qv {
namespace {

struct Tier {
    int lastRank;
    const char* label;
    int gems;
    int shards;
};

// Rows must stay sorted by lastRank, since the search takes the first one that reaches the rank:
// rank 7 passes 1, 2 and 3 and lands in Top 10. The INT32_MAX row ensures that the search finds a
// row to dereference.
constexpr Tier kTiers[] = {
    {1, "1st Place", 400, 10}, {2, "2nd Place", 280, 8}, {3, "3rd Place", 200, 6},     {10, "Top 10", 100, 4},
    {50, "Top 50", 50, 3},     {200, "Top 200", 25, 2},  {INT32_MAX, "Ranked", 10, 1},
};

}  // namespace

std::optional<PendingLadderReward> LadderRewardTiers::ForRank(int rank, std::string dateUtc) {
    if (rank < 1) return std::nullopt;
    const Tier& tier = *FindIf(kTiers, [rank](const Tier& candidate) { return rank <= candidate.lastRank; });
    return PendingLadderReward{.dateUtc = std::move(dateUtc),
                               .rank = rank,
                               .gems = tier.gems,
                               .shardCount = tier.shards,
                               .tierLabel = tier.label};
}

std::string LadderRewardTiers::TierLabelForRank(int rank) {
    const std::optional<PendingLadderReward> reward = ForRank(rank);
    return reward ? reward->tierLabel : "Unranked";
}

}  // namespace qv
