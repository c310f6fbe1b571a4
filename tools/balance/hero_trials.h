// Compares the heroes: random squads with the same investment meet fights of several kinds, and each hero is credited
// with the results of the squads that it was in.
#pragma once

#include <string>
#include <vector>

#include "balance/encounter.h"

namespace qv::balance {

struct HeroTrial {
    std::string name;
    Encounter encounter;
    Investment investment;

    // In the order of the hero table.
    std::vector<float> WinRates(int fightsPerHero) const;
};

std::vector<HeroTrial> HeroTrials();

}  // namespace qv::balance
