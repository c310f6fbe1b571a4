// The account level's XP curve and the rewards for reaching each level.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

struct PlayerLevelReward {
    int level = 2;
    int gold = 0;
    int gems = 0;
    int maxEnergyIncrease = 2;
    bool fullRefill = true;
    std::string itemKey;
    int itemAmount = 0;
    QV_RECORD(level, gold, gems, maxEnergyIncrease, fullRefill, itemKey, itemAmount)

    bool HasItem() const { return !itemKey.empty() && itemAmount > 0; }
};

struct PlayerLevelData {
    static constexpr int LegacyCurveVersion = 1;
    static constexpr int CurrentCurveVersion = 2;
    static constexpr int LateCurveStartLevel = 30;
    static constexpr int LateCurvePercentPerLevel = 12;
    // What XpToNext answers at the highest level.
    static constexpr int64_t kNoNextLevel = std::numeric_limits<int64_t>::max();

    int xpFormulaBase = 500;
    int xpFormulaQuadratic = 10;
    int maxLevel = 120;
    std::vector<PlayerLevelReward> rewards;
    QV_RECORD(xpFormulaBase, xpFormulaQuadratic, maxLevel, rewards)

    static int NormalizeCurveVersion(int curveVersion);
    int64_t XpToNext(int level, int curveVersion = CurrentCurveVersion) const;
    // The XP that is the same share of the level under the other curve.
    int64_t ConvertXpPreservingProgress(int currentLevel, int64_t currentXp, int fromVersion, int toVersion) const;
    // Null for a level without a reward.
    const PlayerLevelReward* GetReward(int level) const;
};

namespace PlayerLevelDatabase {
// The first asset of the "PlayerLevel" folder, loaded on first use; null when there is none.
const PlayerLevelData* GetActive();
}  // namespace PlayerLevelDatabase

}  // namespace qv
