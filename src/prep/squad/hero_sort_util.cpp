/*
 * Ranks the picker's heroes by a sort key and direction kept in the device preferences, and can
 * then move those that suit a boss to the front. Sort works out each hero's values once, before it
 * compares them. PrioritizeBossMatchups is a stable pass, so when run after Sort it keeps that
 * order within each matchup group.
 */
#include "prep/squad/hero_sort_util.h"

#include <tuple>

#include "app/game_services.h"
#include "base/collections.h"
#include "base/math.h"
#include "battle/rules/element_matrix.h"
#include "core/definitions/hero_data.h"
#include "core/power/power_model.h"
#include "platform/prefs.h"

namespace qv::HeroSortUtil {

// A stored key of 7 becomes 2, so it can index the values in Sort.
int Key() { return Clamp(Prefs::GetInt(SortKeyPref), 0, Count(Labels) - 1); }

bool Asc() { return Prefs::GetBool(SortAscPref); }

void Choose(int key) {
    // Written before the key, because Key() must still return the old one here.
    Prefs::SetBool(SortAscPref, key == Key() && !Asc());
    Prefs::SetInt(SortKeyPref, key);
    Prefs::Save();
}

void Sort(std::vector<OwnedHero>& heroes) {
    struct Ranked {
        std::tuple<int, int, std::string_view> rank;
        OwnedHero hero;
    };
    const auto player = GameServices::Player();
    const int key = Key();
    std::vector<Ranked> ranked;
    for (const OwnedHero& hero : heroes) {
        const int power = PowerModel::ComputeHeroCP(hero, player.get());
        // In the order of Labels, which the key indexes.
        const std::array values{power, RarityRank(hero.data->rarity), hero.level};
        // Ties fall to power, then name; descending reverses the names too.
        ranked.push_back({{values[key], power, hero.data->heroName}, hero});
    }
    StableSort(ranked,
               [asc = Asc()](const Ranked& a, const Ranked& b) { return asc ? a.rank < b.rank : b.rank < a.rank; });
    for (size_t i = 0; i < heroes.size(); ++i) heroes[i] = ranked[i].hero;
}

Matchup BossMatchupPriority(const OwnedHero& hero, Element bossElement) {
    const Element element = hero.data->element;
    if (ElementMatrix::IsCounter(element, bossElement)) return Matchup::Strong;
    const bool hasEdge = ElementMatrix::GetGroup(element) == ElementGroup::Gloam &&
                         ElementMatrix::GetHeroDamageDealtMultiplier(element, bossElement) > 1;
    return hasEdge ? Matchup::Gloam : Matchup::None;
}

void PrioritizeBossMatchups(std::vector<OwnedHero>& heroes, Element bossElement) {
    StableSort(heroes, [&](const OwnedHero& a, const OwnedHero& b) {
        return BossMatchupPriority(a, bossElement) < BossMatchupPriority(b, bossElement);
    });
}

}  // namespace qv::HeroSortUtil
