/*
 * Rolls a chest's loot table into concrete drops and books drops into a player profile, raising an
 * event for what was earned. Roll turns a random-hero key into a named hero, so the drops can be
 * shown before Grant and still match what it gives. Drops decided by the server enter through
 * FromServerDrops and take the same Grant. The remaining methods read loot keys for the screen,
 * and they draw on the same hero pool as the roll. No state is kept between calls.
 */
#include "core/loot/chest_loot_roller.h"

#include <algorithm>

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"
#include "core/records/reward_records.h"

namespace qv {

namespace {

using Loot = ChestLootRoller;

// Given by Roll for a chest name without a table, so that opening it still yields something.
constexpr int kFallbackGold = 500;

constexpr std::pair<std::string_view, const char*> kFriendlyNames[] = {
    {"UpgradeIronOre", "Iron Ore"},
    {"UpgradeSteelIngot", "Steel Ingot"},
    {"UpgradeMythrilShard", "Mythril Shard"},
    {"UpgradeStardust", "Stardust"},
    {"SkillTomeUncommon", "Uncommon Skill Tome"},
    {"SkillTomeRare", "Rare Skill Tome"},
    {"SkillTomeEpic", "Epic Skill Tome"},
    {"SkillTomeLegendary", "Legendary Skill Tome"},
    {"RelicShardUncommon", "Uncommon Relic Shard"},
    {"RelicShardRare", "Rare Relic Shard"},
    {"RelicShardEpic", "Epic Relic Shard"},
    {"RelicShardLegendary", "Legendary Relic Shard"},
};

// The heroes that a random-hero key of the rarity can turn into.
std::vector<std::string> HeroPool(Rarity rarity) {
    // NOLINTNEXTLINE(readability-identifier-naming): the name it is known by
    static const std::map<Rarity, std::vector<std::string>> FallbackHeroNamesByRarity = {
        {Rarity::Uncommon, {"Aeryn", "Dedadev", "Cassian", "Garrik", "Kragg"}},
        {Rarity::Rare, {"Ruvo", "Ruvavir", "Divov", "Diza"}},
        {Rarity::Epic, {"Seraphine"}},
        {Rarity::Legendary, {"Duzoror"}},
    };
    // The fixed list is filtered on each call, so a hero who becomes excluded leaves both the draw
    // and the published odds. The result is empty for a rarity without a list, such as Common, or
    // when the filter removes all names.
    const auto* names = Lookup(FallbackHeroNamesByRarity, rarity);
    if (!names) return {};
    return Filter(*names, std::not_fn(HeroShardEconomy::IsGenericAcquisitionExcluded));
}

// Searches the whole hero database instead of the fixed lists. With random off it takes the first
// match and makes no draw, which suits a preview. Null when no hero qualifies.
const HeroData* FirstHeroByRarity(Rarity rarity, bool random) {
    static constexpr std::string_view kNeverInChests[] = {"Zirezo", "Vazada", "Ignaris"};
    const auto heroes = Filter(HeroDatabase::AllHeroes(), [&](const HeroData* hero) {
        return hero->rarity == rarity && !Contains(kNeverInChests, hero->heroName) &&
               !HeroShardEconomy::IsGenericAcquisitionExcluded(hero->heroName);
    });
    if (heroes.empty()) return nullptr;
    return random ? Random::Pick(heroes) : heroes.front();
}

// In spite of the map's name, the fixed list is asked first, and the database only when that list
// comes out empty. An empty result means that neither had a hero.
std::string PickHeroNameByRarity(Rarity rarity) {
    if (const std::vector<std::string> pool = HeroPool(rarity); !pool.empty()) return Random::Pick(pool);
    const HeroData* hero = FirstHeroByRarity(rarity, true);
    return hero ? hero->heroName : "";
}

// "HeroShard:Ruvo" gives "Ruvo"; a key without the prefix gives an empty string.
std::string HeroShardPayload(std::string_view key) {
    return std::string(Loot::IsHeroShardKey(key) ? key.substr(Loot::HeroShardPrefix.size()) : "");
}

// Empty when the key is no shard key, or no hero can be found for it.
std::string TryResolveHeroShardGrantName(std::string_view key) {
    const std::optional<Rarity> rarity = Loot::TryGetHeroShardRarity(key);
    // A rarity key draws a new hero on each call, so two calls may disagree. A key that names a
    // hero comes back as that name, which is why resolving a rolled drop again in GrantItem
    // changes nothing.
    return rarity ? PickHeroNameByRarity(*rarity) : HeroShardPayload(key);
}

std::string ResolveHeroShardDropKey(const std::string& key) {
    const std::string heroName = TryResolveHeroShardGrantName(key);
    // Ordinary item keys pass through unchanged, and so does a rarity key for which no hero was
    // found.
    return heroName.empty() ? key : Loot::HeroShardKey(heroName);
}

std::string RarityLabel(Rarity rarity) { return RarityRank(rarity) > 0 ? ToString(rarity) : "Hero"; }

// The balance is a reference into the profile and is raised first, so the event carries the new
// total.
void GrantCurrency(int64_t& balance, const char* currency, int amount) {
    balance += amount;
    ProfileEvents::CurrencyEarned().Raise(currency, amount, "chest", balance);
}

// Keys that resolve to no hero are stored as plain inventory items under the key itself.
void GrantItem(PlayerProfile& profile, const std::string& key, int amount) {
    const std::string heroName = TryResolveHeroShardGrantName(key);
    if (heroName.empty()) {
        profile.AddItem(key, amount);
        // The pool filter covers random picks only, so a key that names an excluded hero outright,
        // say in a server drop, is stopped here. It is logged, and neither shards nor an event
        // follow.
        ProfileEvents::ItemEarned().Raise(key, amount, "chest");
    } else if (HeroShardEconomy::IsGenericAcquisitionExcluded(heroName)) {
        Log::Error("[ChestLootRoller] Refused exclusive hero shards from a generic chest: {}", heroName);
    } else {
        profile.AddShards(heroName, amount);
        ProfileEvents::ItemEarned().Raise(Loot::HeroShardKey(heroName), amount, "chest");
    }
}

}  // namespace

// Names must match exactly, and an unknown one gives an empty table. The rows leave chance at its
// default of 1, so each chest yields all of its rows. A shard row draws one hero for its whole
// amount: the Silver Chest's 4 rare shards all go to the same hero.
std::vector<Loot::LootEntry> ChestLootRoller::GetLootTable(std::string_view chestName) {
    static const std::map<std::string_view, std::vector<LootEntry>> tables = {
        {"Wooden Chest",
         {{"Gold", 800, 1200},
          {"UpgradeIronOre", 8, 12},
          {HeroShardKey(Rarity::Uncommon), 1, 1},
          {"SkillTomeUncommon", 1, 1}}},
        {"Silver Chest",
         {{"Gold", 8000, 12000},
          {"UpgradeIronOre", 20, 30},
          {"UpgradeSteelIngot", 4, 6},
          {HeroShardKey(Rarity::Rare), 4, 4},
          {"SkillTomeUncommon", 1, 1},
          {"SkillTomeRare", 1, 1},
          {"RelicShardUncommon", 2, 2},
          {"RelicShardRare", 1, 1}}},
        {"Golden Chest",
         {{"Gold", 15000, 25000},
          {"UpgradeIronOre", 30, 40},
          {"UpgradeSteelIngot", 6, 8},
          {"UpgradeMythrilShard", 2, 4},
          {HeroShardKey(Rarity::Epic), 3, 3},
          {"SkillTomeRare", 2, 2},
          {"SkillTomeEpic", 1, 1},
          {"RelicShardEpic", 3, 3}}},
        {"Epic Chest",
         {{"Gold", 40000, 60000},
          {"UpgradeMythrilShard", 6, 10},
          {"UpgradeStardust", 3, 5},
          {HeroShardKey(Rarity::Epic), 6, 6},
          {"SkillTomeEpic", 4, 4},
          {"SkillTomeLegendary", 1, 1},
          {"RelicShardEpic", 3, 3},
          {"RelicShardLegendary", 2, 2}}},
    };
    const auto* table = Lookup(tables, chestName);
    return table ? *table : std::vector<LootEntry>{};
}

std::vector<Loot::LootDrop> ChestLootRoller::Roll(std::string_view chestName) {
    const std::vector<LootEntry> table = GetLootTable(chestName);
    if (table.empty()) {
        Log::Warning("[ChestLootRoller] No loot table for chest '{}'", chestName);
        return {LootDrop::Gold(kFallbackGold)};
    }
    std::vector<LootDrop> drops;
    for (const LootEntry& entry : table) {
        // A certain entry makes no draw. Otherwise a chance of 0.25 against a draw of 0.6 skips
        // the entry.
        if (entry.chance < 1 && entry.chance < Random::Value()) continue;
        // The upper bound of the range is exclusive, hence the + 1: gold of 800 to 1200 asks for
        // Range(800, 1201).
        const int amount =
            entry.minAmount == entry.maxAmount ? entry.minAmount : Random::Range(entry.minAmount, entry.maxAmount + 1);
        if (entry.IsGold()) {
            drops.push_back(LootDrop::Gold(amount));
        } else if (entry.IsGems()) {
            drops.push_back(LootDrop::Gems(amount));
        } else {
            drops.push_back({ResolveHeroShardDropKey(entry.key), amount});
        }
    }
    return drops;
}

// The flags decide, not the key: rolled gold and gems have an empty key and would be lost if the
// key were tested first.
void ChestLootRoller::Grant(PlayerProfile& profile, const std::vector<LootDrop>& drops) {
    for (const LootDrop& drop : drops) {
        if (drop.isGold) {
            GrantCurrency(profile.gold, "gold", drop.amount);
        } else if (drop.isGems) {
            GrantCurrency(profile.gems, "gems", drop.amount);
        } else if (!drop.key.empty() && drop.amount > 0) {
            GrantItem(profile, drop.key, drop.amount);
        }
    }
}

// Drops without a positive amount are left out. Keys are kept as they came, so a rarity key gets
// its hero only in GrantItem.
std::vector<Loot::LootDrop> ChestLootRoller::FromServerDrops(const std::vector<ServerLootDrop>& drops) {
    std::vector<LootDrop> converted;
    for (const ServerLootDrop& drop : drops) {
        if (drop.amount > 0) converted.push_back({drop.key, drop.amount, drop.isGold, drop.isGems});
    }
    return converted;
}

std::string ChestLootRoller::FriendlyName(std::string_view key) {
    // Rarity has to be tested before the plain shard prefix, which both kinds of key share.
    // "HeroShard:Rare" becomes "Random Rare Hero Shards", "HeroShard:Ruvo" becomes "Ruvo Shards",
    // and an unknown key is shown as it is.
    if (const auto rarity = TryGetHeroShardRarity(key))
        return fmt::format("Random {} Hero Shards", RarityLabel(*rarity));
    if (IsHeroShardKey(key)) return OrElse(HeroShardPayload(key), "Hero") + " Shards";
    if (const char* name = MaterialName(key)) return name;
    return std::string(key);
}

const char* ChestLootRoller::MaterialName(std::string_view key) {
    const auto* found = std::ranges::find(kFriendlyNames, key, &std::pair<std::string_view, const char*>::first);
    return found == std::end(kFriendlyNames) ? nullptr : found->second;
}

bool ChestLootRoller::IsHeroShardKey(std::string_view key) { return key.starts_with(HeroShardPrefix); }

// Written with the rarity's name, the form that TryGetHeroShardRarity reads back.
std::string ChestLootRoller::HeroShardKey(Rarity rarity) { return HeroShardKey(ToString(rarity)); }

std::string ChestLootRoller::HeroShardKey(std::string_view heroName) {
    return fmt::format("{}{}", HeroShardPrefix, heroName);
}

// Whatever parses as a rarity is taken as one, in any letter case, so a hero whose display name
// equals a rarity could not be named by a shard key.
std::optional<Rarity> ChestLootRoller::TryGetHeroShardRarity(std::string_view key) {
    return ParseEnumOrNumber<Rarity>(HeroShardPayload(key), Case::Ignore);
}

// Uses the pool that the draw uses, so the odds follow its filter: four names left give 25% each.
// With an empty pool the draw falls back on the database, and no odds are stated.
std::string ChestLootRoller::HeroShardOddsDisclosure(std::string_view key) {
    const std::optional<Rarity> rarity = TryGetHeroShardRarity(key);
    if (!rarity) return {};
    const std::vector<std::string> pool = HeroPool(*rarity);
    if (pool.empty()) return {};
    return fmt::format("RANDOM HERO: {} - {}% EACH", Join(pool, ", "), Decimal(100.0 / Count(pool), 1));
}

// The rarity in the key wins, then that of the named hero. Duzoror counts as Legendary even when
// the lookup does not find him; other unknown names count as Common.
Rarity ChestLootRoller::RarityForHeroShardKey(std::string_view key) {
    if (const auto rarity = TryGetHeroShardRarity(key)) return *rarity;
    const std::string heroName = HeroShardPayload(key);
    if (const HeroData* hero = FindHeroByName(heroName)) return hero->rarity;
    return heroName == HeroShardEconomy::DUZOROR ? Rarity::Legendary : Rarity::Common;
}

// A rarity key shows the first match from the database, without a draw, so the picture does not
// change between calls. Excluded heroes have no preview.
const HeroData* ChestLootRoller::PreviewHeroForShardKey(std::string_view key) {
    if (const auto rarity = TryGetHeroShardRarity(key)) return FirstHeroByRarity(*rarity, false);
    const std::string heroName = HeroShardPayload(key);
    return HeroShardEconomy::IsGenericAcquisitionExcluded(heroName) ? nullptr : FindHeroByName(heroName);
}

const HeroData* ChestLootRoller::FindHeroByName(std::string_view name) { return HeroDatabase::GetByNameOrId(name); }

}  // namespace qv
