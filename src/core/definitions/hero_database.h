// The table of every hero, loaded on first use from the data asset "Boot/HeroDatabase". A look-up that finds nothing
// answers null.
#pragma once

#include <string_view>
#include <vector>
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"

namespace qv {

struct PlayerProfile;

// The hero that every new account begins with.
inline constexpr const char* kStarterHeroId = "Archer_01";

class HeroDatabase {
public:
    static constexpr std::string_view kResourcePath = "Boot/HeroDatabase";

    // False when the asset is missing; the table is then empty.
    static bool EnsureLoaded();
    // Replaces the catalogue. The definitions must outlive the table.
    static void SetCatalogue(std::vector<const HeroData*> heroes);

    // In catalogue order, as every list here is, and without nulls.
    static const std::vector<const HeroData*>& AllHeroes();
    static const HeroData* GetById(std::string_view heroId);
    static const HeroData* GetByDisplayName(std::string_view heroName);
    static const HeroData* GetByNameOrId(std::string_view nameOrId);
    static const std::vector<const HeroData*>& GetByFaction(HeroFactionGroup group);
    static std::vector<const HeroData*> GetHeroesByFaction(HeroFactionGroup group);
    // Falls back to the catalogue's first hero.
    static const HeroData* GetRandomByRarity(Rarity rarity);
    static const HeroData* GetRandomByFaction(HeroFactionGroup group);
    // The server may name a hero "placeholder_" and a rarity, which stands for a random hero of that rarity.
    static const HeroData* ResolveServerHero(std::string_view serverHeroId);
    // By id, or else as a server id.
    static const HeroData* Resolve(std::string_view heroId);
    // The profile's heroes in its own order, less those that resolve to no definition.
    static std::vector<OwnedHero> ResolveOwnedHeroes(const PlayerProfile& profile);
};

}  // namespace qv
