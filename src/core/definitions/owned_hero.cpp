/*
 * Turns XP into levels: the next level costs 100 times the current one, and any surplus is carried
 * over.
 */
#include "core/definitions/owned_hero.h"

#include "base/log.h"
#include "base/math.h"

namespace qv {

int OwnedHero::XPToNextLevel() const { return SaturatingMultiply(level, 100); }

float OwnedHero::XPFraction() const {
    const int needed = XPToNextLevel();
    // A level of 0 or less needs no XP, and the guard keeps that from becoming a division by zero.
    return needed < 1 ? 0 : static_cast<float>(currentXP) / static_cast<float>(needed);
}

bool OwnedHero::CanLevelUp() const { return level < HeroData::kMaxLevel && currentXP >= XPToNextLevel(); }

// Level 1 with 0 XP gaining 350 pays 100, then 200, and ends at level 3 with 50 left. At kMaxLevel
// nothing is paid, so XP piles up.
void OwnedHero::AddXP(int amount) {
    currentXP = SaturatingAdd(currentXP, amount);
    while (CanLevelUp()) {
        currentXP -= XPToNextLevel();
        ++level;
        Log::Info("[OwnedHero] {} reached level {}", data ? data->heroName : "", level);
    }
}

}  // namespace qv
