// The seasons of the battle pass.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv {

struct BattlePassReward {
    int rewardAmount = 100;

    bool IsValid() const { return rewardAmount > 0; }
};

struct BattlePassTier {
    int tierNumber = 1;
    int xpRequired = 100;
    std::optional<BattlePassReward> freeReward;
    std::optional<BattlePassReward> premiumReward;
};

struct BattlePassData {
    std::string seasonId = "season_1";
    std::vector<BattlePassTier> tiers;
};

namespace BattlePassDatabase {

// Null when there is no such season.
const BattlePassData* GetActive();
const BattlePassData* GetBySeasonId(const std::string& seasonId);

}  // namespace BattlePassDatabase

}  // namespace qv
