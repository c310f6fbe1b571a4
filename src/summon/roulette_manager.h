// The rules of the shard roulette, the Orrery: its weekly rosters, stakes, odds and the essence exchange.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/enum.h"
#include "core/enums.h"

namespace qv {

struct HeroData;
struct OrreryEssenceOffer;
struct PlayerProfile;
struct RouletteSpinRequest;
struct RouletteSpinResult;

namespace RouletteManager {

// Rotation and roster

inline constexpr std::string_view ORRERY_ROTATION_EPOCH_UTC = "2026-08-31T00:00:00Z";
inline constexpr int ORRERY_ROTATION_PERIOD_DAYS = 7;
inline constexpr int ORRERY_ROTATION_CATALOG_VERSION = 2;
inline constexpr int ORRERY_LEGACY_ROTATION_CATALOG_VERSION = 1;
inline constexpr int ORRERY_ROTATION_CYCLE_WEEKS = 2;
inline constexpr int ORRERY_LEGACY_ROTATION_CYCLE_WEEKS = 4;
inline constexpr int SEGMENT_COUNT = 9;
inline constexpr int N_UNCOMMON = 4;
inline constexpr int N_RARE = 3;
inline constexpr int N_EPIC = 1;
inline constexpr int N_LEGENDARY = 1;

struct RotationMetadata {
    int rotationCatalogVersion = 0;
    std::string rotationId;
    std::string rotationWeekId;
    std::string rotationName;
    std::string rotationStartsUtc;
    std::string rotationEndsUtc;
    int cycleIndex = 0;
    bool serverTrusted = false;
};

// The heroes in wheel order. One with fewer than SEGMENT_COUNT is unusable.
using Roster = std::vector<const HeroData*>;

DateTime RotationEpochUtc();
// Online, the rotation that the server wrote into the profile stays in force until it writes another.
RotationMetadata GetActiveRotation(const PlayerProfile& profile);
RotationMetadata GetFallbackRotation(DateTime now);
// Nothing unless the three agree with each other and with the calendar.
std::optional<RotationMetadata> TryGetRotationMetadata(int catalogVersion, std::string_view rotationId,
                                                       std::string_view weekId);
bool RotationMatches(const RouletteSpinRequest& request, const RouletteSpinResult& result);
bool IsHardCampaignRotation(const RotationMetadata& rotation);

Roster GetWheelHeroes(const RotationMetadata& rotation);
Roster GetWheelHeroes(const PlayerProfile& profile);
Roster GetWheelHeroes();
Roster GetWheelHeroesForRotation(int catalogVersion, std::string_view rotationId, std::string_view weekId);
// The hero that a record names, or failing that the one on its segment; null when there is neither.
const HeroData* ResolveHero(std::string_view heroId, int segmentIndex, const Roster& roster);
bool HeroIdentityMatches(const HeroData* hero, std::string_view id);

// Stakes and payment

QV_ENUM(Stake, X1, X5, X10);

inline constexpr int SPIN_COST_X1 = 50;
inline constexpr int SPIN_COST_X5 = 240;
inline constexpr int SPIN_COST_X10 = 450;
inline constexpr int HARD_ROTATION_GEM_PRICE_MULTIPLIER = 2;
inline constexpr std::string_view PAYMENT_ONBOARDING_FREE = "onboarding_free";
inline constexpr std::string_view PAYMENT_SIGIL = "sigil";
inline constexpr std::string_view PAYMENT_GEMS = "gems";
inline constexpr std::string_view ORRERY_SIGIL_ITEM_KEY = "OrrerySigil";

int CostFor(Stake stake);
int CostFor(Stake stake, const RotationMetadata& rotation);
// The gems that this spin would charge: none when it is free or paid with a sigil.
int CostFor(const PlayerProfile& profile, Stake stake);
int GemPriceMultiplierFor(const RotationMetadata& rotation);
int MultiplierFor(Stake stake);  // pulls per spin
bool HasFreeSpin(const PlayerProfile& profile);
bool IsSpinFree(const PlayerProfile& profile, Stake stake);
int SigilBalance(const PlayerProfile& profile);
bool CanUseSigil(const PlayerProfile& profile, Stake stake);
std::string_view PaymentModeFor(const PlayerProfile& profile, Stake stake);
bool CanAfford(const PlayerProfile& profile, Stake stake);

// Odds and pity

inline constexpr float ODDS_UNCOMMON = 0.62f;
inline constexpr float ODDS_RARE = 0.28f;
inline constexpr float ODDS_EPIC = 0.08f;
inline constexpr float ODDS_LEGENDARY = 0.02f;
inline constexpr int SOFT_PITY_START = 40;
inline constexpr int HARD_PITY_SPIN = 60;
inline constexpr float SOFT_PITY_BOOST_PER_SPIN = 0.05f;
inline constexpr int MIN_SHARDS_PER_ROLL = 2;
inline constexpr int MAX_SHARDS_PER_ROLL = 10;
inline constexpr int LEGENDARY_SHARDS_PER_PULL = 5;
// By the number of shards.
inline constexpr std::array<int, MAX_SHARDS_PER_ROLL + 1> SHARD_DROP_WEIGHTS{0, 0, 700, 230, 50, 15, 4, 0, 0, 0, 1};

float BaseOddsFor(Rarity rarity);
int PityCounter(const PlayerProfile& profile);
int PityRemaining(const PlayerProfile& profile);
float NextLegendaryChance(const PlayerProfile& profile);
float NextOddsFor(Rarity rarity, const PlayerProfile& profile);
bool PoolHasRarity(const Roster& roster, Rarity rarity);
// `pity` is this pull's number since the last legendary. Uncommon is the answer of last resort, held or not.
Rarity PickRarity(int pity, const Roster& roster, bool hardPity);
int RollSingleShardDrop();
int RollShardBundle(Stake stake);
float ShardDropChance(int amount);

// Essence

inline constexpr std::string_view ORRERY_ESSENCE_ITEM_KEY = "OrreryEssence";

std::vector<OrreryEssenceOffer> BuildEssenceCatalog();

}  // namespace RouletteManager
}  // namespace qv
