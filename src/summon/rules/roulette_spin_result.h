// One spin of the roulette as the client describes it to its screens, whoever rolled it: one reward per pull, the
// focus and contract rewards it earned, the essence it converted and the rotation it was rolled on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/roulette_records.h"

namespace qv {

struct HeroData;

namespace RouletteManager {

inline constexpr int ORRERY_REWARD_POLICY_VERSION = 1;

struct SpinReward {
    int pullIndex = 0;
    const HeroData* hero = nullptr;
    int segmentIndex = 0;
    int shardsAwarded = 0;
    int nominalShards = 0;  // what the pull was worth before the six-star cap
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
    bool hitHardPity = false;
    // Only a server result fills these two.
    bool convertedToFocusProgress = false;
    int overflowFocusProgressAwarded = 0;
};

struct FocusReward {
    const HeroData* hero = nullptr;
    int claimCount = 1;
    int shardsAwarded = 0;
    int nominalShards = 0;
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
};

struct ContractReward {
    std::string contractId;
    const HeroData* hero = nullptr;
    int claimCount = 1;
    // The first and last completions granted, counted over the account's life.
    int firstCycleNumber = 0;
    int cycleNumber = 0;
    int shardsAwarded = 0;
    int nominalShards = 0;
    int essenceAwarded = 0;
    bool convertedToOrreryEssence = false;
    int shardsNeededAfter = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
};

struct SpinResult {
    // The first pull's, except `hitHardPity`, which any pull sets.
    const HeroData* hero = nullptr;
    int segmentIndex = 0;
    int shardsAwarded = 0;
    bool isNewUnlock = false;
    bool hitHardPity = false;

    std::vector<SpinReward> rewards;
    int pullCount = 0;

    std::string focusHeroId;
    std::string focusHeroName;
    int focusProgressAdded = 0;
    int paidFocusProgressAdded = 0;
    int overflowFocusProgressAdded = 0;
    int focusProgress = 0;
    int focusProgressGoal = 20;
    int focusClaimsAvailable = 0;
    int focusClaimsGranted = 0;
    std::optional<FocusReward> focusReward;
    std::vector<FocusReward> focusRewards;

    std::string paymentMode;
    int orrerySigilsSpent = 0;

    int orreryContractProgressBefore = 0;
    int orreryContractProgressAdded = 0;
    int orreryContractProgress = 0;
    int orreryContractGoal = 60;
    bool orreryContractCompleted = false;
    bool orreryContractCompletedNow = false;
    bool orreryContractRepeatable = false;
    int orreryContractRewardsGranted = 0;
    int orreryContractRewardsGrantedNow = 0;
    int orreryContractRewardShards = 90;
    std::optional<ContractReward> contractReward;

    int rewardPolicyVersion = 0;
    int rotationCatalogVersion = 0;
    std::string rotationId;
    std::string rotationWeekId;
    std::string rotationName;
    std::string rotationStartsUtc;
    std::string rotationEndsUtc;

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
    bool onboardingSummonTreatmentApplied = false;
    std::vector<RetentionExperimentAssignment> retentionExperiments;
};

}  // namespace RouletteManager
}  // namespace qv
