// Request and results of the battle pass.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

struct BattlePassClaimRequest {
    // Being static, the constant is not part of a record's data; schemaVersion carries it. Raising
    // it changes the version that new requests start with.
    static constexpr int CurrentSchemaVersion = 3;

    int schemaVersion = CurrentSchemaVersion;
    std::string requestId;
    std::string seasonId;
    int tierNumber = 0;
    bool premium = false;

    QV_RECORD(schemaVersion, requestId, seasonId, tierNumber, premium)
};

// The free and premium tiers claimed are kept in two lists, so a tier number can appear in both.
// BattlePassClaimRequest tells them apart with its premium flag.
struct BattlePassStateResult {
    bool success = false;
    std::string seasonId;
    std::string seasonEndUtc;
    bool active = false;
    int xp = 0;
    int xpMax = 0;
    int dailyXpCap = 0;
    int dailyXpUsed = 0;
    bool premiumOwned = false;
    std::vector<int> claimedFreeTiers;
    std::vector<int> claimedPremiumTiers;
    std::string errorCode;
    std::string errorMessage;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, seasonId, seasonEndUtc, active, xp, xpMax, dailyXpCap, dailyXpUsed, premiumOwned,
              claimedFreeTiers, claimedPremiumTiers, errorCode, errorMessage, trustedProfile)
};

// A claim's answer is also a full pass state, so the same code can read the state from either. The
// record macro names the base, which is why only the added fields are listed.
struct BattlePassClaimResult : BattlePassStateResult {
    bool alreadyProcessed = false;
    std::string requestId;
    int tierNumber = 0;
    bool premium = false;
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;
    std::vector<ServerLootDrop> rewards;

    QV_RECORD_EXTENDS(BattlePassStateResult, alreadyProcessed, requestId, tierNumber, premium, rewardType, rewardKey,
                      rewardAmount, rewards)
};

}  // namespace qv
