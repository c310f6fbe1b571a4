/*
 * Indexes the hero catalogue once by id, rarity and faction group, and answers look-ups from that
 * shared index. Whether the heroes come from the asset or from SetCatalogue, they pass through
 * IndexOf, so both sources obey the same rules. Server ids and profile records are resolved on top
 * of the plain id look-up.
 */
#include "core/definitions/hero_database.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/load_once.h"
#include "base/log.h"
#include "base/random.h"
#include "core/profile/player_profile.h"

namespace qv {

namespace {

using HeroList = std::vector<const HeroData*>;

constexpr std::string_view kPlaceholderPrefix = "placeholder_";

struct HeroCatalogue {
    HeroList allHeroes;

    QV_RECORD(allHeroes)
};

struct Index {
    HeroList all;
    std::map<std::string, const HeroData*, std::less<>> byId;
    std::map<Rarity, HeroList> byRarity;
    std::map<HeroFactionGroup, HeroList> byFaction;
};

LoadOnce<Index> loadedIndex;

Index IndexOf(HeroList heroes) {
    // Nulls must go before the loop, which dereferences each entry.
    std::erase(heroes, nullptr);
    Index index{.all = std::move(heroes)};
    for (const HeroData* hero : index.all) {
        // When two heroes share an id, the later one takes the id look-up, but both stay in the
        // lists. The count logged below is therefore of distinct ids, not of entries.
        index.byId[hero->name] = hero;
        index.byRarity[hero->rarity].push_back(hero);
        index.byFaction[hero->GetFactionGroup()].push_back(hero);
    }
    Log::Info("[HeroDatabase] Indexed {} heroes", index.byId.size());
    return index;
}

const Index& Table() {
    return loadedIndex.Get([] {
        const auto* catalogue = DataAssets::Load<HeroCatalogue>(HeroDatabase::kResourcePath);
        // A missing asset gives an empty index, so look-ups still work and find nothing.
        return IndexOf(catalogue ? catalogue->allHeroes : HeroList{});
    });
}

// A list of the index, or an empty one: reading never adds to a table that other threads read.
template <class Key>
const HeroList& ListOf(const std::map<Key, HeroList>& lists, Key key) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const HeroList none;
    const auto found = lists.find(key);
    return found == lists.end() ? none : found->second;
}

template <class Predicate>
const HeroData* FirstHero(Predicate matches) {
    // The search yields a pointer to the list's element, itself a pointer, hence the second
    // dereference after the null test.
    const auto* hero = FindIf(Table().all, matches);
    return hero ? *hero : nullptr;
}

}  // namespace

bool HeroDatabase::EnsureLoaded() { return !Table().all.empty(); }

void HeroDatabase::SetCatalogue(HeroList heroes) { loadedIndex.Set(IndexOf(std::move(heroes))); }

const HeroList& HeroDatabase::AllHeroes() { return Table().all; }

const HeroData* HeroDatabase::GetById(std::string_view heroId) {
    const auto* hero = Lookup(Table().byId, heroId);
    return hero ? *hero : nullptr;
}

const HeroData* HeroDatabase::GetByDisplayName(std::string_view heroName) {
    // An empty name is refused, as it would match any hero whose display name was left blank.
    if (heroName.empty()) return nullptr;
    return FirstHero([&](const HeroData* hero) { return hero->heroName == heroName; });
}

const HeroData* HeroDatabase::GetByNameOrId(std::string_view nameOrId) {
    if (nameOrId.empty()) return nullptr;
    // Both names are tested hero by hero, so catalogue order decides: an earlier hero matched by
    // id beats a later one matched by display name.
    return FirstHero([&](const HeroData* hero) { return hero->heroName == nameOrId || hero->name == nameOrId; });
}

const HeroList& HeroDatabase::GetByFaction(HeroFactionGroup group) { return ListOf(Table().byFaction, group); }

HeroList HeroDatabase::GetHeroesByFaction(HeroFactionGroup group) { return GetByFaction(group); }

const HeroData* HeroDatabase::GetRandomByRarity(Rarity rarity) {
    const HeroList& heroes = ListOf(Table().byRarity, rarity);
    if (!heroes.empty()) return Random::Pick(heroes);
    // A rarity with no heroes still yields a hero if the catalogue has one, so null here means
    // that the catalogue is empty.
    return AllHeroes().empty() ? nullptr : AllHeroes().front();
}

const HeroData* HeroDatabase::GetRandomByFaction(HeroFactionGroup group) {
    const HeroList& heroes = GetByFaction(group);
    return heroes.empty() ? nullptr : Random::Pick(heroes);
}

const HeroData* HeroDatabase::ResolveServerHero(std::string_view serverHeroId) {
    if (serverHeroId.starts_with(kPlaceholderPrefix)) {
        // "placeholder_Common" is cut to "Common" and rolls a common hero, anew on each call. If
        // the rest does not parse as a rarity, the whole text is looked up as an ordinary id.
        const auto rarity = ParseEnumOrNumber<Rarity>(serverHeroId.substr(kPlaceholderPrefix.size()));
        if (rarity) return GetRandomByRarity(*rarity);
    }
    return GetById(serverHeroId);
}

const HeroData* HeroDatabase::Resolve(std::string_view heroId) {
    // The exact id goes first, so a real hero whose id begins with the placeholder prefix is found
    // as itself and not rolled.
    const HeroData* hero = GetById(heroId);
    return hero ? hero : ResolveServerHero(heroId);
}

std::vector<OwnedHero> HeroDatabase::ResolveOwnedHeroes(const PlayerProfile& profile) {
    std::vector<OwnedHero> heroes;
    for (const OwnedHeroData& owned : profile.ownedHeroes) {
        // Skipped records make the result shorter than the profile's list, so an index into one is
        // not an index into the other.
        if (const HeroData* data = Resolve(owned.heroId)) heroes.push_back({data, owned.level, owned.xp, owned.stars});
    }
    return heroes;
}

}  // namespace qv
