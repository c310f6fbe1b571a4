/*
 * Reads and stores the player's sort choice and orders owned, unowned and locked heroes.
 * SortHeroes and SortHeroData turn each item into a three-part rank and share SortByRank, which
 * applies the stored direction to the whole rank. SortLockedHeroes ignores the stored choice.
 */
#include "heroes/collection/hero_sort.h"

#include <tuple>

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "core/definitions/hero_faction_utility.h"
#include "core/power/power_model.h"
#include "platform/prefs.h"

namespace qv::HeroSort {
namespace {

using Rank = std::tuple<int64_t, int64_t, std::string>;

int FactionRank(const HeroData& hero) { return HeroFactionUtility::SortRank(hero.GetFactionGroup()); }

// Ranks each item once, since a hero's power is costly to compute.
template <class Item, class RankOf>
void SortByRank(std::vector<Item>& items, RankOf rankOf) {
    std::vector<std::pair<Rank, Item>> ranked;
    ranked.reserve(items.size());
    for (const Item& item : items) ranked.emplace_back(rankOf(item), item);
    // The descending case swaps the operands instead of negating the result, so equal ranks keep
    // their incoming order both ways.
    StableSort(ranked, [ascending = SortAsc()](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (size_t i = 0; i < items.size(); ++i) items[i] = ranked[i].second;
}

}  // namespace

// A stored number outside the enum is pulled into range: 9 becomes 3, ByFaction, and -2 becomes 0,
// Power.
Key SortKey() { return static_cast<Key>(Clamp(Prefs::GetInt(SortKeyPref), 0, Count(SortLabels) - 1)); }

bool SortAsc() { return Prefs::GetBool(SortAscPref); }

void Choose(Key key) {
    // The old key is still needed for the comparison, so the direction is written before the key.
    // A newly chosen key starts descending, except the faction, which starts ascending.
    Prefs::SetBool(SortAscPref, key == SortKey() ? !SortAsc() : key == ByFaction);
    Prefs::SetInt(SortKeyPref, key);
    Prefs::Save();
    Log::Info("[HeroSort] Clicked {} -> key={} asc={}", SortLabels[key], static_cast<int>(key), BoolText(SortAsc()));
}

void SortHeroes(std::vector<OwnedHero>& heroes, const PlayerProfile* profile) {
    SortByRank(heroes, [profile, key = SortKey()](const OwnedHero& hero) {
        const int64_t power = PowerModel::ComputeHeroCP(hero, profile);
        // The entries must stay in the order of the Key enum, which indexes them.
        const int64_t byKey[] = {power, RarityRank(hero.data->rarity), hero.level, FactionRank(*hero.data)};
        return Rank{byKey[key], power, hero.data->heroName};
    });
}

void SortHeroData(std::vector<const HeroData*>& heroes) {
    SortByRank(heroes, [key = SortKey()](const HeroData* hero) {
        return Rank{key == ByFaction ? FactionRank(*hero) : 0, RarityRank(hero->rarity), hero->heroName};
    });
}

void SortLockedHeroes(std::vector<const HeroData*>& heroes) {
    StableSort(heroes, [](const HeroData* a, const HeroData* b) {
        const int rankA = RarityRank(a->rarity), rankB = RarityRank(b->rarity);
        return rankA != rankB ? rankA > rankB : a->heroName < b->heroName;
    });
}

}  // namespace qv::HeroSort
