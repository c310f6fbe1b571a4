// The one source of what a relic boss stage pays: relic shards, gold, experience and now and then hero shards.
#pragma once

#include <string>
#include <vector>

#include "core/enums.h"

namespace qv {

struct BossDefinition;

struct BossRelicDrop {
    ItemCategory category;
    int amount = 0;
};

struct BossDropPreview {
    std::vector<BossRelicDrop> drops;
    int gold = 0;
    int xp = 0;
    std::string heroShardName;
    int heroShardAmount = 0;
};

class BossRewardCalculator {
public:
    static float GetRelicShardDropChance(int stage);
    static int GetGuaranteedRelicShardCount(int stage);
    static float GetBonusRelicShardDropChance(int stage);
    static float GetExpectedRelicShardCount(int stage);
    static int GetGoldReward(int stage);
    static int GetXpReward(int stage);
    static std::string GetRelicShardRewardText(int stage);
    static std::string GetRelicShardDisplayName(ItemCategory category);
    // Rolls the rewards of a won stage. A missing or inactive boss gives nothing.
    static BossDropPreview Compute(const BossDefinition* boss, int stage);
};

}  // namespace qv
