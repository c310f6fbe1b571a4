/*
 * Joins the player's heroes with their definitions and owned relics into sorted rows for the
 * forge's list, and counts the relics among them. The rows hold copies of the relics but point to
 * the hero definitions, so they must be collected again to follow a changed profile.
 */
#include "gear/forge/relic_list.h"

#include <fmt/format.h>

#include <tuple>

#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/relic_database.h"
#include "core/profile/player_profile.h"

namespace qv::Forge {
namespace {

// True when `a` comes first. A row without a relic ranks below every other, in each mode.
bool CompareRows(const HeroRelicRow& a, const HeroRelicRow& b, SortMode mode) {
    // Tuples compare from left to right, and the negated rank puts high values first: levels 12
    // and 5 become -12 and -5. A missing relic has rank -1 and so key 1, behind even level 0 with
    // key 0. Equal ranks go by hero name.
    const auto key = [mode](const HeroRelicRow& row) {
        const int rank = !row.relic ? -1 : mode == SortMode::Level ? row.relic->level : RarityRank(row.relic->rarity);
        return std::tuple(mode == SortMode::All && !row.relic, -rank, std::string_view(row.data->heroName));
    };
    return key(a) < key(b);
}

}  // namespace

// A relic is a weapon whose template is the one defined for this hero. The answer is a copy, and
// empty both when the hero has no relic template and when the player does not own it.
std::optional<OwnedGearData> FindOwnedRelic(const PlayerProfile& profile, const HeroData& hero) {
    const RelicTemplate* relic = RelicDatabase::GetForHero(hero.name);
    if (!relic) return std::nullopt;
    const OwnedGearData* owned = FindIf(profile.ownedGear, [relic](const OwnedGearData& gear) {
        return gear.slot == GearSlot::Weapon && gear.templateName == relic->name;
    });
    return owned ? std::optional(*owned) : std::nullopt;
}

std::vector<HeroRelicRow> CollectRelicRows(const PlayerProfile& profile, SortMode mode) {
    std::vector<HeroRelicRow> rows;
    for (const OwnedHeroData& owned : profile.ownedHeroes) {
        const HeroData* hero = HeroDatabase::GetById(owned.heroId);
        // The row's id is the definition's name, by which the screen later looks the hero up
        // again. Rows without a definition are dropped here, so the sort may follow `data`
        // unchecked.
        if (hero) rows.push_back({hero->name, hero, FindOwnedRelic(profile, *hero), owned.level, owned.stars});
    }
    StableSort(rows, [mode](const HeroRelicRow& a, const HeroRelicRow& b) { return CompareRows(a, b, mode); });
    return rows;
}

std::string RelicCountText(const std::vector<HeroRelicRow>& rows) {
    const int owned = CountIf(rows, [](const HeroRelicRow& row) { return row.relic.has_value(); });
    // The total is never below the owned count: 5 owned relics with 4 defined read "5 / 5".
    return fmt::format("{} / {}", owned, std::max(owned, RelicDatabase::TotalCount()));
}

}  // namespace qv::Forge
