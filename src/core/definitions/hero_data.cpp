/*
 * Derives a hero's stats from base values, level and stars, and combines them into one power
 * number. Level grows a stat in a straight line, while stars multiply it by a power.
 */
#include "core/definitions/hero_data.h"

#include <cmath>
#include "base/collections.h"
#include "base/math.h"
#include "core/definitions/hero_faction_utility.h"

namespace qv {

namespace {

// A base of 1000 at level 11 with 3 stars gives 1000 * 1.8 * 1.3924, rounded to 2506.
int ScaleStat(int base, int level, int stars) {
    return RoundToInt(HeroData::GetStarMultiplier(stars) *
                      (HeroData::GetLevelFactor(level) * static_cast<float>(base)));
}

}  // namespace

int HeroData::GetHP(int level, int stars) const { return ScaleStat(baseHP, level, stars); }
int HeroData::GetAttack(int level, int stars) const { return ScaleStat(baseAttack, level, stars); }
int HeroData::GetDefense(int level, int stars) const { return ScaleStat(baseDefense, level, stars); }
// Speed ignores the level: passing 1 makes the level factor 1, so only stars raise it.
int HeroData::GetSpeed(int, int stars) const { return ScaleStat(baseSpeed, 1, stars); }

// The sum is made in 64 bits and then clamped, so large stats cannot wrap. The default bases at
// level 1 and one star give 1000 + 600 + 200 + 100 = 1900.
int HeroData::GetPower(int level, int stars) const {
    return SaturateToInt(int64_t{GetHP(level, stars)} + int64_t{4} * GetAttack(level, stars) +
                         int64_t{2} * GetDefense(level, stars) + GetSpeed(level, stars));
}

float HeroData::GetLevelFactor(int level) { return (static_cast<float>(level) - 1) * 0.08f + 1; }

float HeroData::GetStarMultiplier(float stars) {
    return stars > 1 ? static_cast<float>(std::pow(double{1.18f}, double{stars - 1})) : 1;
}

int HeroData::GetUnlockShardsCost(Rarity) { return 10; }

// One star reads the first cost, 15, and five stars the last, 90. At 0 or 6 the range check keeps
// the index inside the array.
int HeroData::GetStarUpgradeCost(int currentStars) {
    return currentStars >= 1 && currentStars <= Count(STAR_UPGRADE_COSTS) ? STAR_UPGRADE_COSTS[currentStars - 1] : 0;
}

HeroFactionGroup HeroData::GetFactionGroup() const { return HeroFactionUtility::GetGroup(faction); }
std::string HeroData::GetFactionDisplayName() const { return HeroFactionUtility::GetDisplayName(faction); }
bool HeroData::IsFaction(HeroFactionGroup group) const { return HeroFactionUtility::Matches(faction, group); }

}  // namespace qv
