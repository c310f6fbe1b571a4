// What a spin costs, how it is paid, and its chances.
#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/roulette_manager.h"

namespace qv::RouletteManager {
namespace {

// Works out the price, the means of payment and the odds of a spin, and rolls its rarity and
// shards. Payment is chosen first, as free spin, then sigil, then gems, and both cost and
// affordability follow from that choice. The predicted legendary chance and the actual roll share
// one pity curve. The profile is only read: no pull is counted and nothing is charged here.
constexpr int kTotalShardWeight = std::accumulate(SHARD_DROP_WEIGHTS.begin(), SHARD_DROP_WEIGHTS.end(), 0);

// What the legendary leaves over is always split 31 : 14 : 4, as at the base odds.
float ShareOfTheRest(Rarity rarity) {
    // Counted in steps of 0.02, the base odds leave 49 parts beside the legendary: 0.62 is 31 of
    // them, 0.28 is 14 and 0.08 is 4.
    switch (rarity) {
        case Rarity::Uncommon: return 31.0f / 49;
        case Rarity::Rare: return 14.0f / 49;
        case Rarity::Epic: return 4.0f / 49;
        default: return 0;
    }
}

// Stays at 0.02 through pull 40, then gains 0.05 a pull: 0.07 at pull 41 and 0.97 at pull 59.
float SoftPityChance(int pullNumber) {
    if (pullNumber <= SOFT_PITY_START) return ODDS_LEGENDARY;
    return Clamp01(ODDS_LEGENDARY + SOFT_PITY_BOOST_PER_SPIN * (pullNumber - SOFT_PITY_START));
}

}  // namespace

int CostFor(Stake stake) {
    if (stake == Stake::X5) return SPIN_COST_X5;
    return stake == Stake::X10 ? SPIN_COST_X10 : SPIN_COST_X1;
}

int CostFor(Stake stake, const RotationMetadata& rotation) { return CostFor(stake) * GemPriceMultiplierFor(rotation); }

// A single spin with neither free spin nor sigil costs 50 gems, or 100 in a hard rotation.
int CostFor(const PlayerProfile& profile, Stake stake) {
    return PaymentModeFor(profile, stake) == PAYMENT_GEMS ? CostFor(stake, GetActiveRotation(profile)) : 0;
}

int GemPriceMultiplierFor(const RotationMetadata& rotation) {
    return IsHardCampaignRotation(rotation) ? HARD_ROTATION_GEM_PRICE_MULTIPLIER : 1;
}

int MultiplierFor(Stake stake) {
    if (stake == Stake::X5) return 5;
    return stake == Stake::X10 ? 10 : 1;
}

bool HasFreeSpin(const PlayerProfile& profile) { return !profile.rouletteFreeSpinUsed; }
bool IsSpinFree(const PlayerProfile& profile, Stake stake) { return stake == Stake::X1 && HasFreeSpin(profile); }
int SigilBalance(const PlayerProfile& profile) { return std::max(0, profile.orrerySigilBalance); }

bool CanUseSigil(const PlayerProfile& profile, Stake stake) {
    // An unused free spin goes first, so no sigil is spent while it lasts.
    return stake == Stake::X1 && !HasFreeSpin(profile) && SigilBalance(profile) > 0;
}

std::string_view PaymentModeFor(const PlayerProfile& profile, Stake stake) {
    if (IsSpinFree(profile, stake)) return PAYMENT_ONBOARDING_FREE;
    return CanUseSigil(profile, stake) ? PAYMENT_SIGIL : PAYMENT_GEMS;
}

bool CanAfford(const PlayerProfile& profile, Stake stake) {
    return PaymentModeFor(profile, stake) != PAYMENT_GEMS || profile.gems >= CostFor(profile, stake);
}

float BaseOddsFor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return ODDS_UNCOMMON;
        case Rarity::Rare: return ODDS_RARE;
        case Rarity::Epic: return ODDS_EPIC;
        case Rarity::Legendary: return ODDS_LEGENDARY;
        default: return 0;
    }
}

int PityCounter(const PlayerProfile& profile) { return profile.roulettePityCounter; }
int PityRemaining(const PlayerProfile& profile) { return std::max(0, HARD_PITY_SPIN - PityCounter(profile)); }

float NextLegendaryChance(const PlayerProfile& profile) {
    // The next pull is one past the counter: a counter of 58 gives 0.97, and 59 reaches pull 60,
    // which is certain.
    const int nextPull = SaturatingAdd(PityCounter(profile), 1);
    return nextPull >= HARD_PITY_SPIN ? 1 : SoftPityChance(nextPull);
}

float NextOddsFor(Rarity rarity, const PlayerProfile& profile) {
    const float legendary = NextLegendaryChance(profile);
    return rarity == Rarity::Legendary ? legendary : (1 - legendary) * ShareOfTheRest(rarity);
}

bool PoolHasRarity(const Roster& roster, Rarity rarity) {
    return AnyOf(roster, [&](const HeroData* hero) { return hero->rarity == rarity; });
}

Rarity PickRarity(int pity, const Roster& roster, bool hardPity) {
    const bool hasLegendary = PoolHasRarity(roster, Rarity::Legendary);
    if (hasLegendary && hardPity) return Rarity::Legendary;

    const float legendary = hasLegendary ? SoftPityChance(pity) : 0;
    // One roll is measured against each band in turn. At a legendary chance of 0.02, a roll of
    // 0.05 leaves 0.03, inside the epic band of 0.08. Without an epic in the roster it drops to
    // -0.05, which the rare band then takes.
    float roll = Random::Value();
    if (roll < legendary) return Rarity::Legendary;
    roll -= legendary;
    // The band of a rarity that the roster lacks passes to the next one down.
    for (const Rarity rarity : {Rarity::Epic, Rarity::Rare}) {
        const float band = (1 - legendary) * ShareOfTheRest(rarity);
        if (roll < band && PoolHasRarity(roster, rarity)) return rarity;
        roll -= band;
    }
    return Rarity::Uncommon;
}

int RollSingleShardDrop() {
    // The weights add up to 1000. A roll of 750 less 700 leaves 50, and less 230 falls below zero,
    // giving 3 shards. Amounts of zero weight cannot be hit, and 999 outlasts the loop and gives
    // 10.
    int roll = Random::Range(0, kTotalShardWeight);
    for (int amount = MIN_SHARDS_PER_ROLL; amount < MAX_SHARDS_PER_ROLL; ++amount) {
        roll -= SHARD_DROP_WEIGHTS[amount];
        if (roll < 0) return amount;
    }
    return MAX_SHARDS_PER_ROLL;
}

int RollShardBundle(Stake stake) {
    int shards = 0;
    for (int pull = 0; pull < MultiplierFor(stake); ++pull) shards += RollSingleShardDrop();
    return shards;
}

float ShardDropChance(int amount) {
    if (amount < MIN_SHARDS_PER_ROLL || amount > MAX_SHARDS_PER_ROLL) return 0;
    return static_cast<float>(SHARD_DROP_WEIGHTS[amount]) / kTotalShardWeight;
}

}  // namespace qv::RouletteManager
