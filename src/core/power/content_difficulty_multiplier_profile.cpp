/*
 * Scales enemy stats, recommended power and rewards by multipliers that are checked once, at
 * construction, and are const from then on. The Apply methods only pair a multiplier with a
 * rounding direction and leave the arithmetic to the three Scale helpers. Those helpers rely on
 * the checked range: the lower bound rules out a division by zero and the upper one keeps the
 * intermediate products within 64 bits.
 */
#include "core/power/content_difficulty_multiplier_profile.h"

#include <limits>
#include <stdexcept>
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"

namespace qv {

namespace {

using Profile = ContentDifficultyMultiplierProfile;

constexpr int64_t kScale = Profile::IdentityBasisPoints;

// Runs inside the constructor's initialiser list, so a bad multiplier throws before a profile
// exists.
int RequireMultiplier(int basisPoints) {
    if (basisPoints < 1 || basisPoints > 100000)
        throw std::out_of_range("Difficulty multipliers must be in (0, 100000].");
    return basisPoints;
}

int64_t ScaleLongCeiling(int64_t value, int basisPoints) {
    if (value <= 0) return value;
    // Scaled in two pieces, so that no product overflows.
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    const int64_t whole = value / kScale;
    // Only the remainder needs rounding up, as the whole part is an exact multiple of the scale.
    // For 12345 at 15000, whole is 1 and rest is 35184999 / 10000 = 3518, which makes 18518 from
    // an exact 18517.5.
    const int64_t rest = (value % kScale * basisPoints + kScale - 1) / kScale;
    // The limit is tested by division, because computing the product first could itself overflow.
    return whole > (kLargest - rest) / basisPoints ? kLargest : whole * basisPoints + rest;
}

int ScaleIntCeiling(int value, int basisPoints) { return SaturateToInt(ScaleLongCeiling(value, basisPoints)); }

int ScaleIntFloor(int value, int basisPoints) {
    // Widened before the multiplication, since 30000 * 100000 is already too large for an int. A
    // small reward can drop to 0: 1 at 5000 gives 0 here, but 1 in ScaleIntCeiling.
    return value <= 0 ? value : SaturateToInt(int64_t{value} * basisPoints / kScale);
}

}  // namespace

Profile::ContentDifficultyMultiplierProfile(std::string revision, int enemyHealth, int enemyAttack, int enemyDefense,
                                            int enemySpeed, int recommendedPower, int repeatableReward,
                                            int firstClearReward, int scarceReward)
    : Revision(OrElse(revision, "invalid")),
      EnemyHealthBasisPoints(RequireMultiplier(enemyHealth)),
      EnemyAttackBasisPoints(RequireMultiplier(enemyAttack)),
      EnemyDefenseBasisPoints(RequireMultiplier(enemyDefense)),
      EnemySpeedBasisPoints(RequireMultiplier(enemySpeed)),
      RecommendedPowerBasisPoints(RequireMultiplier(recommendedPower)),
      RepeatableRewardBasisPoints(RequireMultiplier(repeatableReward)),
      FirstClearRewardBasisPoints(RequireMultiplier(firstClearReward)),
      ScarceRewardBasisPoints(RequireMultiplier(scarceReward)) {}

// Looks at the multipliers alone, not at Revision. When it is true, each Apply method returns its
// argument unchanged, since both roundings are exact at 10000.
bool Profile::IsIdentity() const {
    const int multipliers[] = {EnemyHealthBasisPoints,      EnemyAttackBasisPoints,      EnemyDefenseBasisPoints,
                               EnemySpeedBasisPoints,       RecommendedPowerBasisPoints, RepeatableRewardBasisPoints,
                               FirstClearRewardBasisPoints, ScarceRewardBasisPoints};
    return AllOf(multipliers, [](int basisPoints) { return basisPoints == IdentityBasisPoints; });
}

int Profile::ApplyEnemyHealth(int value) const { return ScaleIntCeiling(value, EnemyHealthBasisPoints); }
// Saturates at the 64-bit limit, where the int overload stops at the largest int.
int64_t Profile::ApplyEnemyHealth(int64_t value) const { return ScaleLongCeiling(value, EnemyHealthBasisPoints); }
int Profile::ApplyEnemyAttack(int value) const { return ScaleIntCeiling(value, EnemyAttackBasisPoints); }
int Profile::ApplyEnemyDefense(int value) const { return ScaleIntCeiling(value, EnemyDefenseBasisPoints); }
int Profile::ApplyEnemySpeed(int value) const { return ScaleIntCeiling(value, EnemySpeedBasisPoints); }
int Profile::ApplyRecommendedPower(int value) const { return ScaleIntCeiling(value, RecommendedPowerBasisPoints); }
int Profile::ApplyRepeatableReward(int value) const { return ScaleIntFloor(value, RepeatableRewardBasisPoints); }
int Profile::ApplyFirstClearReward(int value) const { return ScaleIntFloor(value, FirstClearRewardBasisPoints); }
int Profile::ApplyScarceReward(int value) const { return ScaleIntFloor(value, ScarceRewardBasisPoints); }

}  // namespace qv
