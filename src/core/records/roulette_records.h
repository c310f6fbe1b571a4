// Requests and results of the shard roulette and its essence exchange.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// schemaVersion and rewardPolicyVersion start at 7 and 1, while the rotation fields start at 0 or
// empty, so whoever builds the request has to fill in the rotation.
struct RouletteSpinRequest {
    int schemaVersion = 7;
    int rewardPolicyVersion = 1;
    int rotationCatalogVersion = 0;
    std::string rotationId;
    std::string rotationWeekId;
    std::string requestId;
    std::string stake;  // the stake's name: "X1", "X5" or "X10"
    // Asset name of the hero the focus progress targets, empty when none.
    std::string focusHeroId;
    std::string paymentMode;  // "onboarding_free", "sigil" or "gems"
    // When paying with gems, the gem price the client showed (the most it accepts to pay), else 0.
    int maxGemCost = 0;

    QV_RECORD(schemaVersion, rewardPolicyVersion, rotationCatalogVersion, rotationId, rotationWeekId, requestId, stake,
              focusHeroId, paymentMode, maxGemCost)
};

// One pull of a spin. It either sits in one of the lists of RouletteSpinResult or is built by
// Pulls from the flat fields there. Pulls names the fields with designated initializers, so their
// order here must stay in step with that code.
struct RoulettePullReward {
    // Pulls sets no index on the pull it builds from the flat fields, so a single pull has index
    // 0.
    int pullIndex = 0;
    std::string heroId;
    std::string heroName;
    std::string rarity;
    int segmentIndex = 0;
    // The awarded, nominal and offered amounts are stored side by side. The struct enforces no
    // relation between them, so read the one that is meant instead of deriving it from another.
    int shardsAwarded = 0;
    int nominalShards = 0;
    int shardsOffered = 0;
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int excessShardsConverted = 0;
    // Stays 0 in a pull that Pulls builds from the flat fields; there the amount is in
    // shardsAwarded.
    int shardCount = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
    std::string instanceId;
    bool hitHardPity = false;
    bool convertedToFocusProgress = false;
    int overflowFocusProgressAwarded = 0;

    QV_RECORD(pullIndex, heroId, heroName, rarity, segmentIndex, shardsAwarded, nominalShards, shardsOffered,
              essenceAwarded, convertedToOrreryEssence, shardsNeededAfter, excessShardsConverted, shardCount,
              shardBalance, isNewUnlock, instanceId, hitHardPity, convertedToFocusProgress,
              overflowFocusProgressAwarded)
};

// Close to RoulettePullReward but a type of its own: it has no pull index or wheel segment, and it
// adds claimCount.
struct RouletteFocusReward {
    std::string heroId;
    std::string heroName;
    std::string rarity;
    // Starts at 1, not 0, so a reward that names no count stands for one claim.
    int claimCount = 1;
    int shardsAwarded = 0;
    int nominalShards = 0;
    int shardsOffered = 0;
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int excessShardsConverted = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
    std::string instanceId;

    QV_RECORD(heroId, heroName, rarity, claimCount, shardsAwarded, nominalShards, shardsOffered, essenceAwarded,
              convertedToOrreryEssence, shardsNeededAfter, excessShardsConverted, shardBalance, isNewUnlock, instanceId)
};

// The focus reward's fields plus the contract, its cycle numbers and shardCount. The two types
// share no base, so a change to the common fields has to be made in both.
struct RouletteContractReward {
    std::string contractId;
    std::string heroId;
    std::string heroName;
    std::string rarity;
    int claimCount = 1;
    // Both cycle numbers start at 0 although claimCount starts at 1, so an unfilled reward says
    // one claim without naming a cycle.
    int firstCycleNumber = 0;
    int cycleNumber = 0;
    int shardsAwarded = 0;
    int nominalShards = 0;
    int shardsOffered = 0;
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int excessShardsConverted = 0;
    int shardCount = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
    std::string instanceId;

    QV_RECORD(contractId, heroId, heroName, rarity, claimCount, firstCycleNumber, cycleNumber, shardsAwarded,
              nominalShards, shardsOffered, essenceAwarded, convertedToOrreryEssence, shardsNeededAfter,
              excessShardsConverted, shardCount, shardBalance, isNewUnlock, instanceId)
};

// Shards of one hero that were held beyond need before the spin, converted to essence.
struct RouletteExcessSweepReward {
    std::string heroId;
    std::string heroName;
    std::string shardKey;
    // The balances, the need and the converted amount are stored as given. Nothing here computes
    // one from the others.
    int beforeBalance = 0;
    int targetBalance = 0;
    int remainingShardNeed = 0;
    int excessConverted = 0;

    QV_RECORD(heroId, heroName, shardKey, beforeBalance, targetBalance, remainingShardNeed, excessConverted)
};

// The pulls can arrive in two forms: the flat fields from heroId to instanceId describe a single
// pull, and the lists rewards, results and pulls describe any number. Read them through Pulls,
// which hides the difference; code that reads one form directly misses the others.
struct RouletteSpinResult {
    // Starts false, so a result that was never filled reads as a failure.
    bool success = false;
    bool profileSyncPending = false;
    // The version fields start at 0 here, unlike the 7 and 1 of the request, so an unset version
    // in an answer is not mistaken for the one that was asked for.
    int schemaVersion = 0;
    int rewardPolicyVersion = 0;
    int rotationCatalogVersion = 0;
    std::string rotationId;
    std::string rotationWeekId;
    std::string rotationName;
    std::string rotationStartsUtc;
    std::string rotationEndsUtc;
    bool alreadyProcessed = false;
    std::string requestId;
    std::string stake;
    // Decides whether the flat form counts. When all three lists are empty, Pulls returns one pull
    // if this is set and no pulls if it is empty, whatever the other flat fields hold.
    std::string heroId;
    std::string heroName;
    std::string rarity;
    int segmentIndex = 0;
    int shardsAwarded = 0;
    int nominalShards = 0;
    int shardsOffered = 0;
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
    std::string instanceId;
    bool hitHardPity = false;
    bool wasFreeSpin = false;
    bool onboardingSummonTreatmentApplied = false;
    std::vector<RetentionExperimentAssignment> retentionExperiments;
    std::string paymentMode;
    int orrerySigilsSpent = 0;
    int orrerySigilBalance = 0;
    int orreryEssenceAwarded = 0;
    int orreryEssenceBalance = 0;
    int shardsOfferedTotal = 0;
    int shardsAwardedTotal = 0;
    int excessShardsConvertedTotal = 0;
    int preexistingExcessConvertedToEssence = 0;
    bool preexistingExcessSweepApplied = false;
    std::vector<RouletteExcessSweepReward> preexistingExcessSweep;
    int focusEligibleHeroCount = 0;
    bool focusActive = false;
    // Gem amounts are 64-bit here, while the sigil and essence amounts are int. Storing a gem
    // balance above 2147483647 in an int would lose its value.
    int64_t gemsSpent = 0;
    int64_t gemsBalance = 0;
    int roulettePityCounter = 0;
    bool rouletteFreeSpinUsed = false;
    // Pulls looks at this list first. If it holds 1 entry and results holds 10, Pulls returns the
    // 1 entry.
    std::vector<RoulettePullReward> rewards;
    std::vector<RoulettePullReward> results;  // the pulls (alternative key)
    std::vector<RoulettePullReward> pulls;    // the pulls (alternative key)
    // Stored apart from the lists, and Pulls does not read it. Bound a loop by the size of the
    // list that Pulls returns, not by this number.
    int pullCount = 0;
    std::string focusHeroId;
    std::string focusHeroName;
    int focusProgressAdded = 0;
    int paidFocusProgressAdded = 0;
    int overflowFocusProgressAdded = 0;
    int focusProgress = 0;
    int focusProgressGoal = 0;
    int focusClaimsAvailable = 0;
    int focusClaimsGranted = 0;
    // Empty when there is no single reward, so test it before reading. No method here chooses
    // between this field and the focusRewards list, as Pulls does for the pulls; the reader has to
    // decide, and must take care not to count one reward twice if both are filled.
    std::optional<RouletteFocusReward> focusReward;
    std::vector<RouletteFocusReward> focusRewards;
    std::string orreryContractId;
    std::string orreryContractHeroId;
    std::string orreryContractHeroName;
    // Progress before, progress added and current progress are three stored values. The struct
    // does not check that the first two add up to the third.
    int orreryContractProgressBefore = 0;
    int orreryContractProgressAdded = 0;
    int orreryContractProgress = 0;
    int orreryContractGoal = 0;
    bool orreryContractCompleted = false;
    bool orreryContractCompletedNow = false;
    bool orreryContractRepeatable = false;
    int orreryContractRewardsGranted = 0;
    int orreryContractRewardsGrantedNow = 0;
    int orreryContractRewardShards = 0;
    // Has the same pairing with contractRewards as focusReward has with focusRewards, and the same
    // need to test for a value first.
    std::optional<RouletteContractReward> contractReward;
    std::vector<RouletteContractReward> contractRewards;
    // Null when no snapshot came with the result. The pointer is shared, so a change made through
    // one copy of the result shows in the others.
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    // The pulls, whichever of its forms the server answered in.
    std::vector<RoulettePullReward> Pulls() const;

    // Names the data fields in declaration order. Pulls is computed on each call and is not part
    // of the list. A field added to the struct has to be added here as well to keep the two in
    // step.
    QV_RECORD(success, profileSyncPending, schemaVersion, rewardPolicyVersion, rotationCatalogVersion, rotationId,
              rotationWeekId, rotationName, rotationStartsUtc, rotationEndsUtc, alreadyProcessed, requestId, stake,
              heroId, heroName, rarity, segmentIndex, shardsAwarded, nominalShards, shardsOffered, essenceAwarded,
              convertedToOrreryEssence, shardsNeededAfter, shardBalance, isNewUnlock, instanceId, hitHardPity,
              wasFreeSpin, onboardingSummonTreatmentApplied, retentionExperiments, paymentMode, orrerySigilsSpent,
              orrerySigilBalance, orreryEssenceAwarded, orreryEssenceBalance, shardsOfferedTotal, shardsAwardedTotal,
              excessShardsConvertedTotal, preexistingExcessConvertedToEssence, preexistingExcessSweepApplied,
              preexistingExcessSweep, focusEligibleHeroCount, focusActive, gemsSpent, gemsBalance, roulettePityCounter,
              rouletteFreeSpinUsed, rewards, results, pulls, pullCount, focusHeroId, focusHeroName, focusProgressAdded,
              paidFocusProgressAdded, overflowFocusProgressAdded, focusProgress, focusProgressGoal,
              focusClaimsAvailable, focusClaimsGranted, focusReward, focusRewards, orreryContractId,
              orreryContractHeroId, orreryContractHeroName, orreryContractProgressBefore, orreryContractProgressAdded,
              orreryContractProgress, orreryContractGoal, orreryContractCompleted, orreryContractCompletedNow,
              orreryContractRepeatable, orreryContractRewardsGranted, orreryContractRewardsGrantedNow,
              orreryContractRewardShards, contractReward, contractRewards, trustedProfile, errorCode, errorMessage)
};

// Must be defined before OrreryEssenceExchangeResult, which holds it in an optional and so needs
// the complete type.
struct OrreryEssenceCatalogResult {
    bool success = false;
    int schemaVersion = 0;
    int rewardPolicyVersion = 0;
    int catalogVersion = 0;
    int orreryEssenceBalance = 0;
    std::vector<OrreryEssenceOffer> offers;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, schemaVersion, rewardPolicyVersion, catalogVersion, orreryEssenceBalance, offers, errorCode,
              errorMessage)
};

struct OrreryEssenceExchangeRequest {
    int schemaVersion = 1;
    // Stays at 1 unless the builder sets it. To name the catalog that was shown, copy the
    // catalogVersion of its OrreryEssenceCatalogResult.
    int catalogVersion = 1;
    std::string requestId;
    std::string offerId;
    // The essence price the client showed (the most it accepts to pay).
    int maxEssenceCost = 0;

    QV_RECORD(schemaVersion, catalogVersion, requestId, offerId, maxEssenceCost)
};

// Uses 0 for all three versions until they are filled, unlike the request, whose versions start at
// 1.
struct OrreryEssenceExchangeResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    int schemaVersion = 0;
    int catalogVersion = 0;
    int rewardPolicyVersion = 0;
    std::string offerId;
    int essenceSpent = 0;
    // The optional catalog below has a balance field of its own. Nothing here keeps the two equal,
    // so take the balance from one place consistently.
    int orreryEssenceBalance = 0;
    std::string rewardItemKey;
    int rewardItemBalance = 0;
    int rewardAmount = 0;
    // The offer and the catalog can each be absent independently of the other, so test each one
    // before reading it.
    std::optional<OrreryEssenceOffer> offer;
    std::optional<OrreryEssenceCatalogResult> catalog;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, alreadyProcessed, profileSyncPending, requestId, schemaVersion, catalogVersion,
              rewardPolicyVersion, offerId, essenceSpent, orreryEssenceBalance, rewardItemKey, rewardItemBalance,
              rewardAmount, offer, catalog, trustedProfile, errorCode, errorMessage)
};

}  // namespace qv
