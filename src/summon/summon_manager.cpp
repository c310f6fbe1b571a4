/*
 * Takes the gems for a pull, draws a hero and a number of shards, and applies both to the player's
 * profile. Paying and pulling are separate steps: Pull and PullX10 charge nothing, so a caller has
 * to get true from the matching TrySpend function first. Within a pull the order is fixed: raise
 * the pity counter, draw by it, reset it on a Legendary, add shards, then try to unlock.
 * IsGenericSummonCandidate limits only the draw by weights, which runs when StandardSummon's table
 * is not complete.
 */
#include "summon/summon_manager.h"

#include "summon/rules/standard_summon.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv::SummonManager {
namespace {

constexpr int kMultiPullCount = 10;
constexpr std::array kNeverSummoned{"Zirezo", "Vazada", "Ignaris"};
// For 1 to 10 shards.
constexpr std::array kShardCountWeights{50.0f, 20.0f, 12.0f, 8.0f, 5.0f, 3.0f, 1.2f, 0.5f, 0.2f, 0.1f};

// Every hero carries its own weight, so a rarity's share grows with the number of its heroes.
float WeightOf(Rarity rarity, int pity) {
    // The weights are relative and need not add up to 100. A Legendary stays at 2.5 through pity
    // 39, then gains 5 a pull: 7.5 at pity 40, 12.5 at 41 and 102.5 at 59.
    switch (rarity) {
        case Rarity::Common: return 57.5f;
        case Rarity::Rare: return 25;
        case Rarity::Epic: return 12;
        case Rarity::Uncommon: return 3;
        case Rarity::Legendary: return 2.5f + 100 * SOFT_PITY_PER_PULL_BOOST * std::max(0, pity - SOFT_PITY_START + 1);
    }
    return 1;
}

// Nothing when rounding lets the roll run past the last weight.
std::optional<int> DrawIndex(std::span<const float> weights) {
    // Scales the roll to the weights' total and walks down it. With the shard weights, which total
    // 100, a random value of 0.65 gives 65: less 50 leaves 15, less 20 falls below zero, so index
    // 1 is drawn.
    float roll = std::accumulate(weights.begin(), weights.end(), 0.0f) * Random::Value();
    for (int index = 0; index < Count(weights); ++index) {
        roll -= weights[index];
        if (roll <= 0) return index;
    }
    return std::nullopt;
}

const HeroData* PickWeightedHeroWithPity(int pity) {
    const auto candidates =
        Filter(HeroDatabase::AllHeroes(), [](const HeroData* hero) { return IsGenericSummonCandidate(*hero); });
    if (candidates.empty()) return nullptr;
    // From pull 60 on only Legendaries are drawn, evenly. If no candidate is Legendary, the
    // weighted draw below still gives a hero.
    if (pity >= HARD_PITY_PULL) {
        const auto legendaries =
            Filter(candidates, [](const HeroData* hero) { return hero->rarity == Rarity::Legendary; });
        if (!legendaries.empty()) return Random::Pick(legendaries);
    }
    std::vector<float> weights;
    weights.reserve(candidates.size());
    for (const HeroData* hero : candidates) weights.push_back(WeightOf(hero->rarity, pity));
    // A roll that runs past the end takes the last candidate. The early return for an empty list
    // keeps that index valid.
    return candidates[DrawIndex(weights).value_or(Count(candidates) - 1)];
}

// Index 0 stands for one shard, so a roll that runs past the end gives one shard as well.
int RollShardCount() { return DrawIndex(kShardCountWeights).value_or(0) + 1; }

bool TryUnlock(PlayerProfile& profile, const HeroData& hero) {
    // Spending comes first, so ownership, gear, tracking and the announcement follow only from a
    // paid unlock.
    if (!profile.TrySpendShards(hero.heroName, HeroData::GetUnlockShardsCost(hero.rarity))) return false;
    profile.ownedHeroes.push_back(OwnedHeroData::CreateNew(hero.name));
    StarterGearGranter::GrantStarterGearAndRelic(profile, hero.name);
    AnalyticsTracker::TrackHeroUnlocked(hero.heroName, ToString(hero.rarity), "summon");
    HeroUnlockAnnouncement::Queue(hero.heroName);
    return true;
}

bool TrySpend(PlayerProfile& profile, int price, int pullCount, std::string_view source) {
    if (profile.gems < price) return false;
    profile.gems -= price;
    // The balance before the purchase is rebuilt from the one after it: 500 gems less 450 reports
    // 500, then 50.
    AnalyticsTracker::TrackCurrency("gems_spent", "gems", price, profile.gems + price, profile.gems, source);
    AnalyticsTracker::Track("summon_purchase", {{"pull_count", pullCount}, {"cost_gems", price}});
    return true;
}

}  // namespace

bool CanAffordSingle(const PlayerProfile& profile) { return profile.gems >= SUMMON_COST_GEMS; }
bool CanAffordX10(const PlayerProfile& profile) { return profile.gems >= SUMMON_COST_GEMS_X10; }
bool TrySpendForSingle(PlayerProfile& profile) { return TrySpend(profile, SUMMON_COST_GEMS, 1, "summon_single"); }

bool TrySpendForX10(PlayerProfile& profile) {
    return TrySpend(profile, SUMMON_COST_GEMS_X10, kMultiPullCount, "summon_x10");
}

std::optional<SummonResultRow> Pull() {
    const auto profile = GameServices::Player();
    if (!profile) return std::nullopt;
    // Raised before the draw, so the first pull after a Legendary has pity 1. The local copy keeps
    // this pull's number for the analytics event after a Legendary has set the counter to 0.
    const int pity = profile->legendaryPityCounter = SaturatingAdd(profile->legendaryPityCounter, 1);
    // With the game's heroes the pull is drawn as the summon's disclosure states; a table without them keeps the
    // per-hero weights.
    const HeroData* hero =
        StandardSummon::IsComplete() ? StandardSummon::DrawHero(pity) : PickWeightedHeroWithPity(pity);
    if (!hero) return std::nullopt;
    if (hero->rarity == Rarity::Legendary) profile->legendaryPityCounter = 0;

    const int shards = RollShardCount();
    // Read before TryUnlock, which adds the hero to the owned ones and would make a new unlock
    // look like an old hero.
    const bool owned = profile->OwnsHero(hero->heroName);
    // Added before the unlock is tried, so this pull's shards count towards its cost.
    profile->AddShards(hero->heroName, shards);
    const bool unlocked = !owned && TryUnlock(*profile, *hero);

    // Shards towards the unlock are sent as -1 once the hero is owned, whether from before or by
    // this pull.
    AnalyticsTracker::Track("summon_result",
                            {{"hero", hero->heroName},
                             {"rarity", ToString(hero->rarity)},
                             {"shards", shards},
                             {"is_new_unlock", unlocked},
                             {"already_owned", owned},
                             {"pity_counter", pity},
                             {"shards_toward_unlock", owned || unlocked ? -1 : profile->GetShardCount(hero->heroName)},
                             {"unlock_cost", HeroData::GetUnlockShardsCost(hero->rarity)}});
    return SummonResultRow{hero->heroName, hero->portrait, hero->rarity, shards, unlocked};
}

std::vector<SummonResultRow> PullX10() {
    std::vector<SummonResultRow> rows;
    // Every pull works on the pity and shards the one before it left. A pull without a result adds
    // no row, so there can be fewer than ten.
    for (int pull = 0; pull < kMultiPullCount; ++pull) {
        if (auto row = Pull()) rows.push_back(std::move(*row));
    }
    return rows;
}

bool IsGenericSummonCandidate(const HeroData& hero) {
    const bool reserved =
        AnyOf(kNeverSummoned, [&](const char* name) { return EqualsIgnoreCase(hero.heroName, name); });
    return !reserved && !HeroShardEconomy::IsGenericAcquisitionExcluded(hero.heroName);
}

}  // namespace qv::SummonManager
