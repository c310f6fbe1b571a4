/*
 * Holds the rules for where hero shards come from: which hero a chapter, relic boss or rarity
 * yields, and with what chance. Chapter picks, expected heroes and the boss stage chance all start
 * from GetStageDistribution, so its table is the one place to change them. The exclusion lists
 * matter only to the random pick by rarity; chapter and boss tables name their heroes directly.
 */
#include "core/heroes/hero_shard_economy.h"

#include "base/collections.h"
#include "base/random.h"
#include "base/strings.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv {

namespace {

constexpr int kLastStoryChapter = 9;

// Ignores case, so the lists match however a caller capitalises the name.
bool IsAmong(std::string_view heroName, std::initializer_list<std::string_view> names) {
    return AnyOf(names, [&](std::string_view name) { return EqualsIgnoreCase(name, heroName); });
}

}  // namespace

bool HeroShardEconomy::IsReferralExclusive(std::string_view heroName) { return IsAmong(heroName, {SEREN}); }

bool HeroShardEconomy::IsReleaseGated(std::string_view heroName) {
    return IsAmong(heroName, {MORGRIM, SKARN, KRAGG, VESPERA, TORVALD, RUNA, CORVIN, ZURE});
}

// Contains every release-gated hero as well, so adding a name to that list also excludes it here
// and from GetRandomHeroOfRarity.
bool HeroShardEconomy::IsFactionCampaignExclusive(std::string_view heroName) {
    return IsAmong(heroName, {VAELITH, YSOLDE}) || IsReleaseGated(heroName);
}

bool HeroShardEconomy::IsGenericAcquisitionExcluded(std::string_view heroName) {
    return IsFactionCampaignExclusive(heroName) || IsReferralExclusive(heroName);
}

// Collects every row of the chapter, so a chapter may be given several heroes. At present each
// listed chapter has one, at weight 100, and an unlisted one such as 10 gives an empty list.
std::vector<HeroShardEconomy::WeightedHero> HeroShardEconomy::GetStageDistribution(int chapter) {
    static constexpr std::pair<int, const char*> kChapterHeroes[] = {
        {1, DEDADEV}, {2, CASSIAN},   {3, AERYN},    {4, GARRIK},   {5, RUVO},    {6, DIZA},    {7, DIVOV},
        {8, RUVAVIR}, {9, SERAPHINE}, {21, VAELITH}, {22, VAELITH}, {23, YSOLDE}, {24, YSOLDE},
    };
    std::vector<WeightedHero> distribution;
    for (const auto& [heroChapter, heroName] : kChapterHeroes) {
        if (heroChapter == chapter) distribution.push_back({heroName, 100});
    }
    return distribution;
}

std::string HeroShardEconomy::PickFromChapter(int chapter) {
    const std::vector<WeightedHero> distribution = GetStageDistribution(chapter);
    if (distribution.empty()) return {};
    int totalWeight = 0;
    for (const WeightedHero& hero : distribution) totalWeight += hero.weight;
    // A weighted draw: with weights 60 and 40 and a random value of 0.7, 70 remains. Taking off 60
    // leaves 10, taking off 40 leaves -30, so the second hero is picked.
    float remaining = static_cast<float>(totalWeight) * Random::Value();
    for (const WeightedHero& hero : distribution) {
        remaining -= static_cast<float>(hero.weight);
        if (remaining <= 0) return hero.heroName;
    }
    // Reached only if rounding leaves a remainder above zero after the last hero.
    return distribution.back().heroName;
}

std::vector<const HeroData*> HeroShardEconomy::GetExpectedHeroesForChapter(int chapter, int minWeight) {
    std::vector<WeightedHero> distribution = GetStageDistribution(chapter);
    // Heaviest first; equal weights keep their table order because the sort is stable.
    StableSort(distribution, [](const WeightedHero& a, const WeightedHero& b) { return a.weight > b.weight; });
    std::vector<const HeroData*> heroes;
    for (const auto& [heroName, weight] : distribution) {
        const HeroData* hero = HeroDatabase::GetByDisplayName(heroName);
        // Names the hero database does not know are dropped, so the list can be shorter than the
        // distribution.
        if (hero && weight >= minWeight) heroes.push_back(hero);
    }
    return heroes;
}

float HeroShardEconomy::GetBossStageShardChance(int chapter) {
    // Tested first, so a chapter with no hero to give has no chance, even if it is a core chapter.
    if (GetStageDistribution(chapter).empty()) return 0;
    return FactionCampaignProgression::IsCoreChapter(chapter) ? 1 : 0.33f;
}

Rarity HeroShardEconomy::RelicCategoryToHeroRarity(ItemCategory category) {
    switch (category) {
        case ItemCategory::RelicShardRare: return Rarity::Rare;
        case ItemCategory::RelicShardEpic: return Rarity::Epic;
        case ItemCategory::RelicShardLegendary: return Rarity::Legendary;
        // Covers RelicShardUncommon and also every category that is not a relic shard.
        default: return Rarity::Uncommon;
    }
}

float HeroShardEconomy::GetBossTierHeroDropChance(int tier) {
    switch (tier) {
        case 1: return 0.10f;
        case 2: return 0.06f;
        case 3: return 0.03f;
        // Any tier outside 1 to 3, including 0, gets this highest chance.
        default: return 0.15f;
    }
}

// The reference points to static data and stays valid. An unknown boss gets the shared empty list,
// which GetRandomRelicBossHero turns into an empty name.
const std::vector<std::string>& HeroShardEconomy::GetRelicBossHeroPool(std::string_view bossId) {
    static const std::vector<std::string> noHeroes;
    // NOLINTNEXTLINE(readability-identifier-naming): the name it is known by
    static const std::map<std::string_view, std::vector<std::string>> RelicBossHeroPools = {
        {"IceGolem", {DEDADEV, CASSIAN, GARRIK, AERYN}},
        {"TempestWyvern", {DIZA, RUVO, DIVOV, RUVAVIR}},
        {"Demon02", {SERAPHINE}},
        {"RedDragon", {DUZOROR}},
    };
    const auto* pool = Lookup(RelicBossHeroPools, bossId);
    return pool ? *pool : noHeroes;
}

std::string HeroShardEconomy::GetRandomRelicBossHero(std::string_view bossId) {
    const std::vector<std::string>& pool = GetRelicBossHeroPool(bossId);
    return pool.empty() ? "" : Random::Pick(pool);
}

// Every remaining hero of the rarity is a candidate; if there is none, the name is empty.
std::string HeroShardEconomy::GetRandomHeroOfRarity(Rarity rarity) {
    const auto heroes = Filter(HeroDatabase::AllHeroes(), [&](const HeroData* hero) {
        return hero->rarity == rarity && !IsGenericAcquisitionExcluded(hero->heroName);
    });
    return heroes.empty() ? "" : Random::Pick(heroes)->heroName;
}

// Takes the highest chapter among cleared stages, reading the number before the dash: "3-5" and
// "21-1" together give 3. With no player or no usable stage the result is 1.
int HeroShardEconomy::GetPlayerProgressionChapter() {
    int highest = 1;
    const auto player = CurrentPlayer::Get();
    if (!player) return highest;
    for (const std::string_view stageId : player->clearedStages) {
        const size_t dash = stageId.find('-');
        if (dash == stageId.npos) continue;
        // A prefix that is not a number counts as 0 and cannot raise the result.
        const int chapter = ParseInt(stageId.substr(0, dash)).value_or(0);
        // Chapters past the last story chapter are skipped rather than capped, so clearing 21 does
        // not count as reaching 9.
        if (chapter <= kLastStoryChapter) highest = std::max(highest, chapter);
    }
    return highest;
}

}  // namespace qv
