// A roster held in memory only. The collection screen falls back to it when it has nothing else to show.
#pragma once

#include <vector>
#include "core/definitions/owned_hero.h"

namespace qv {

class HeroCollection {
public:
    static HeroCollection& Instance();

    // A hero that is there already gains experience instead.
    void AddHero(const HeroData& hero);
    std::vector<OwnedHero> GetHeroesByRarity(Rarity rarity) const;
    std::vector<OwnedHero> GetHeroesByElement(Element element) const;

    std::vector<OwnedHero> ownedHeroes;
};

}  // namespace qv
