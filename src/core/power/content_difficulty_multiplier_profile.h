// The multipliers, in basis points, that a difficulty tier applies. The enemy's side rounds up and rewards round
// down; both saturate, and leave a value of 0 or less alone.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

class ContentDifficultyMultiplierProfile {
public:
    static constexpr int IdentityBasisPoints = 10000;

    // Throws std::out_of_range for a multiplier outside 1 to 100000.
    ContentDifficultyMultiplierProfile(std::string revision, int enemyHealth, int enemyAttack, int enemyDefense,
                                       int enemySpeed, int recommendedPower, int repeatableReward, int firstClearReward,
                                       int scarceReward);

    bool IsIdentity() const;
    int ApplyEnemyHealth(int value) const;
    int64_t ApplyEnemyHealth(int64_t value) const;
    int ApplyEnemyAttack(int value) const;
    int ApplyEnemyDefense(int value) const;
    int ApplyEnemySpeed(int value) const;
    int ApplyRecommendedPower(int value) const;
    int ApplyRepeatableReward(int value) const;
    int ApplyFirstClearReward(int value) const;
    int ApplyScarceReward(int value) const;

    const std::string Revision;
    const int EnemyHealthBasisPoints;
    const int EnemyAttackBasisPoints;
    const int EnemyDefenseBasisPoints;
    const int EnemySpeedBasisPoints;
    const int RecommendedPowerBasisPoints;
    const int RepeatableRewardBasisPoints;
    const int FirstClearRewardBasisPoints;
    const int ScarceRewardBasisPoints;
};

}  // namespace qv
