// Beside the pulls, a roulette spin feeds the focus track and the Ignaris contract, and never wastes a shard: what a
// hero cannot use on the way to six stars becomes Orrery Essence.
#pragma once

#include <string_view>

#include "core/enums.h"
#include "summon/roulette_manager.h"
#include "summon/rules/roulette_spin_result.h"

namespace qv::RouletteManager {

inline constexpr int FOCUS_PROGRESS_GOAL = 20;
inline constexpr int FOCUS_SHARDS_UNCOMMON = 5;
inline constexpr int FOCUS_SHARDS_RARE = 4;
inline constexpr int FOCUS_SHARDS_EPIC = 3;
inline constexpr int MAX_FOCUS_CLAIMS_PER_SPIN = 10;
inline constexpr std::string_view ORRERY_CONTRACT_ID = "orrery_ignaris_v1";
inline constexpr std::string_view ORRERY_CONTRACT_HERO_ID = "Ignaris";
inline constexpr int ORRERY_CONTRACT_GOAL = 60;
inline constexpr int ORRERY_CONTRACT_SHARDS = 90;

// Focus

int FocusRewardAmount(Rarity rarity);
int FocusRewardAmount(const HeroData* hero);
const HeroData* GetFocusHero(const PlayerProfile* profile);
// A stored focus hero stays valid off the roster until it needs no more shards.
bool IsValidFocusHero(const PlayerProfile* profile, const HeroData* hero);
bool IsValidFocusHero(const HeroData* hero);
bool IsSelectableFocusHero(const PlayerProfile* profile, const HeroData* hero, const Roster& roster);
bool IsSelectableFocusHero(const PlayerProfile* profile, const HeroData* hero);
int FocusEligibleHeroCount(const PlayerProfile* profile, const Roster& roster);
int FocusEligibleHeroCount(const PlayerProfile* profile);
bool SetFocusHero(PlayerProfile& profile, const HeroData* hero, const Roster& roster);
bool SetFocusHero(PlayerProfile& profile, const HeroData* hero);
int FocusProgress(const PlayerProfile* profile);
int FocusProgressRemaining(const PlayerProfile* profile);

// Six stars and essence

// Ignaris, by id or as the server names it; null while the hero table lacks it.
const HeroData* ResolveContractHero();

int GrossShardsNeededForSixStars(const PlayerProfile* profile, const HeroData* hero);
int ShardsNeededForSixStars(const PlayerProfile* profile, const HeroData* hero);

struct UsefulShards {
    int shardsAwarded = 0;
    int essenceAwarded = 0;
    int shardsNeededAfter = 0;
    bool newlyUnlocked = false;
};
UsefulShards GrantUsefulShards(PlayerProfile& profile, const HeroData* hero, int nominalShards);
void AddOrreryEssence(PlayerProfile& profile, int amount);
// The shards that the roster's heroes and Ignaris already hold beyond their need become essence.
void SweepLocalPreexistingExcess(PlayerProfile& profile, SpinResult& result, const Roster& roster);

// Progress into rewards

void GrantEarnedFocusRewards(PlayerProfile& profile, SpinResult& result, const HeroData* frozenFocusHero);
void AdvanceLocalIgnarisContract(PlayerProfile& profile, SpinResult& result, int pullCount);

}  // namespace qv::RouletteManager
