// One hero of the player's as screens and battles pass it round: its definition with level and stars.
#pragma once

#include "core/definitions/hero_data.h"

namespace qv {

struct OwnedHero {
    const HeroData* data = nullptr;
    int level = 1;
    int currentXP = 0;
    int stars = 1;

    int XPToNextLevel() const;
    // Of the way to the next level; past 1 when the hero cannot level up any more.
    float XPFraction() const;
    bool CanLevelUp() const;
    void AddXP(int amount);
};

}  // namespace qv
