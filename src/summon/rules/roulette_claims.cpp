// Focus progress and the Ignaris contract turned into shards, inside a spin rolled on the device.
#include "base/log.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"

namespace qv::RouletteManager {
namespace {

// Adds one grant's amounts to the spin's totals.
void CountGrant(SpinResult& result, int nominal, const UsefulShards& grant) {
    // The offer counts in full, even where part of it became essence. That essence goes into two
    // totals, as converted excess and as essence awarded.
    result.shardsOfferedTotal += nominal;
    result.shardsAwardedTotal += grant.shardsAwarded;
    result.excessShardsConvertedTotal += grant.essenceAwarded;
    result.orreryEssenceAwarded += grant.essenceAwarded;
}

// Where the contract stood before the spin: the cycles granted so far and the progress into the next.
struct ContractStart {
    int granted = 0;
    int before = 0;
};

ContractStart ReadContractStart(const PlayerProfile& profile) {
    // At most one short of the goal, so a stored value can never complete a cycle without a new
    // pull.
    const int stored = std::clamp(profile.orreryContractProgress, 0, ORRERY_CONTRACT_GOAL - 1);
    if (profile.orreryContractRewardsGranted < 1) {
        // A completion from before completions were counted is one completion, and the count starts again.
        return {.granted = profile.orreryContractCompleted ? 1 : 0,
                .before = profile.orreryContractCompleted ? 0 : stored};
    }
    // Progress under a contract not marked repeatable is not carried into the next cycle; it
    // starts at 0.
    return {.granted = profile.orreryContractRewardsGranted, .before = profile.orreryContractRepeatable ? stored : 0};
}

// Writes the contract's terms on the profile and the spin, with the progress this spin adds.
void StampContractTerms(PlayerProfile& profile, SpinResult& result, int before, int pullCount) {
    profile.orreryContractId = ORRERY_CONTRACT_ID;
    profile.orreryContractHeroId = ORRERY_CONTRACT_HERO_ID;
    profile.orreryContractHeroName = ORRERY_CONTRACT_HERO_ID;
    profile.orreryContractGoal = ORRERY_CONTRACT_GOAL;
    profile.orreryContractRepeatable = true;
    profile.orreryContractRewardShards = ORRERY_CONTRACT_SHARDS;
    result.orreryContractGoal = ORRERY_CONTRACT_GOAL;
    result.orreryContractRepeatable = true;
    result.orreryContractProgressBefore = before;
    // A negative pull count adds nothing, so progress never goes backward.
    result.orreryContractProgressAdded = std::max(0, pullCount);
    result.orreryContractRewardShards = ORRERY_CONTRACT_SHARDS;
}

// Grants Ignaris's shards for each cycle the spin completed, after the `granted` before it; gives the cycles.
int GrantContractCycles(PlayerProfile& profile, SpinResult& result, const HeroData* ignaris, int claims, int granted) {
    const int nominal = claims * ORRERY_CONTRACT_SHARDS;
    const UsefulShards grant = GrantUsefulShards(profile, ignaris, nominal);
    CountGrant(result, nominal, grant);
    result.orreryContractCompletedNow = true;
    result.orreryContractRewardsGrantedNow = claims;
    result.contractReward = ContractReward{
        .contractId = std::string(ORRERY_CONTRACT_ID),
        .hero = ignaris,
        .claimCount = claims,
        .firstCycleNumber = granted + 1,
        .cycleNumber = granted + claims,
        .shardsAwarded = grant.shardsAwarded,
        .nominalShards = nominal,
        .essenceAwarded = grant.essenceAwarded,
        .convertedToOrreryEssence = grant.essenceAwarded > 0,
        .shardsNeededAfter = grant.shardsNeededAfter,
        .shardBalance = profile.GetShardCount(ignaris->heroName),
        .isNewUnlock = grant.newlyUnlocked,
    };
    return claims;
}

// Writes the same standing to the profile and the spin. Completed follows from the count, so it
// stays true after the first cycle even while progress starts over.
void WriteContractProgress(PlayerProfile& profile, SpinResult& result, int after, int granted) {
    profile.orreryContractProgress = after;
    profile.orreryContractRewardsGranted = granted;
    profile.orreryContractCompleted = granted > 0;
    result.orreryContractProgress = after;
    result.orreryContractRewardsGranted = granted;
    result.orreryContractCompleted = granted > 0;
}

}  // namespace

// Trades full measures of focus progress for shards, all for the one hero passed in, and merges
// the claims into a single reward. Progress beyond the cap on claims, or short of the goal, stays
// on the profile for a later spin.
void GrantEarnedFocusRewards(PlayerProfile& profile, SpinResult& result, const HeroData* frozenFocusHero) {
    std::optional<FocusReward> reward;
    for (int claim = 0; claim < MAX_FOCUS_CLAIMS_PER_SPIN && profile.rouletteFocusProgress >= FOCUS_PROGRESS_GOAL;
         ++claim) {
        const int amount = FocusRewardAmount(frozenFocusHero);
        // Leaving before the subtraction keeps the player's progress when there is nothing to give
        // for it.
        if (amount <= 0) break;
        profile.rouletteFocusProgress -= FOCUS_PROGRESS_GOAL;
        const UsefulShards grant = GrantUsefulShards(profile, frozenFocusHero, amount);
        if (!reward) reward = FocusReward{.hero = frozenFocusHero, .claimCount = 0};
        reward->claimCount += 1;
        reward->shardsAwarded += grant.shardsAwarded;
        reward->nominalShards += amount;
        reward->essenceAwarded += grant.essenceAwarded;
        reward->convertedToOrreryEssence = reward->convertedToOrreryEssence || grant.essenceAwarded > 0;
        reward->isNewUnlock = reward->isNewUnlock || grant.newlyUnlocked;
        // The amounts above add up over the claims, but these two are overwritten, so they show
        // where the hero stands after the last claim.
        reward->shardsNeededAfter = grant.shardsNeededAfter;
        reward->shardBalance = profile.GetShardCount(frozenFocusHero->heroName);
        CountGrant(result, amount, grant);
    }
    // Without a claim the spin's focus fields are left as they were.
    if (!reward) return;
    result.focusRewards.push_back(*reward);
    result.focusReward = reward;
    result.focusClaimsGranted = reward->claimCount;
}

// Adds the spin's pulls to the contract and pays for each cycle they complete. If the goal were
// 10, 8 before and 15 pulls would make 23: two cycles paid and 3 carried on.
void AdvanceLocalIgnarisContract(PlayerProfile& profile, SpinResult& result, int pullCount) {
    // Must come before the terms are stamped: stamping marks the contract repeatable, and the
    // start depends on whether it already was.
    const ContractStart start = ReadContractStart(profile);
    int granted = start.granted;
    StampContractTerms(profile, result, start.before, pullCount);
    const int total = start.before + result.orreryContractProgressAdded;
    int after = total % ORRERY_CONTRACT_GOAL;
    if (total >= ORRERY_CONTRACT_GOAL) {
        if (const HeroData* ignaris = ResolveContractHero()) {
            granted += GrantContractCycles(profile, result, ignaris, total / ORRERY_CONTRACT_GOAL, granted);
        } else {
            result.orreryContractCompletedNow = false;
            Log::Error("[Roulette] Ignaris is missing; repeatable contract reward remains pending.");
            // Nothing is granted and the count stays, while progress waits one short of the goal.
            // The next pull then completes a cycle, once the hero can be found.
            after = ORRERY_CONTRACT_GOAL - 1;
        }
    }
    WriteContractProgress(profile, result, after, granted);
}

}  // namespace qv::RouletteManager
