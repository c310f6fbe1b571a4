// Request and result of the gem summon.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct SummonRequest {
    std::string summonBannerId;
    // Starts at 0, so a request whose count is never set asks for no pulls.
    int pullCount = 0;
    std::string requestId;

    QV_RECORD(summonBannerId, pullCount, requestId)
};

// Similar to RoulettePullReward but much smaller; here the amount is in shardCount, with no
// shardsAwarded beside it.
struct SummonReward {
    std::string heroId;
    std::string heroName;
    std::string rarity;  // Rarity name
    int shardCount = 0;
    int shardBalance = 0;
    bool isNewUnlock = false;
    std::string instanceId;

    QV_RECORD(heroId, heroName, rarity, shardCount, shardBalance, isNewUnlock, instanceId)
};

struct SummonResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    // Heroes and rewards are separate lists of different types. Nothing here ties their lengths or
    // order together, so do not pair them by index.
    std::vector<OwnedHeroData> heroes;
    std::vector<SummonReward> rewards;
    int64_t gemsSpent = 0;
    int64_t gemsBalance = 0;
    int legendaryPityCounter = 0;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, alreadyProcessed, profileSyncPending, requestId, heroes, rewards, gemsSpent, gemsBalance,
              legendaryPityCounter, trustedProfile, errorCode, errorMessage)
};

}  // namespace qv
