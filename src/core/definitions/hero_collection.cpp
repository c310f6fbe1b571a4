/*
 * Keeps one process-wide roster and turns repeated heroes into experience.
 */
#include "core/definitions/hero_collection.h"

#include "base/collections.h"
#include "base/log.h"

namespace qv {

HeroCollection& HeroCollection::Instance() {
    static HeroCollection collection;
    return collection;
}

void HeroCollection::AddHero(const HeroData& hero) {
    // Heroes are compared by the address of their definition, not by name. The roster stores that
    // address, so the definition must outlive it.
    if (OwnedHero* owned = FindBy(ownedHeroes, &OwnedHero::data, &hero)) {
        owned->AddXP(500);
        Log::Info("Duplikat: {} — gav 500 XP", hero.heroName);
        return;
    }
    ownedHeroes.push_back({&hero});
    Log::Info("Ny hero: {} ({})", hero.heroName, hero.rarity);
}

std::vector<OwnedHero> HeroCollection::GetHeroesByRarity(Rarity rarity) const {
    // The result holds copies, so changes to them do not reach the roster.
    return Filter(ownedHeroes, [&](const OwnedHero& hero) { return hero.data->rarity == rarity; });
}

std::vector<OwnedHero> HeroCollection::GetHeroesByElement(Element element) const {
    return Filter(ownedHeroes, [&](const OwnedHero& hero) { return hero.data->element == element; });
}

}  // namespace qv
